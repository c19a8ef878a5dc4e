// A control for tests that counts its deletions and records the calls it receives.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"

class TestControl : public IControl {
public:
    TestControl(PluginBase* plug, int paramIdx, IRECT rect = IRECT(), int* deletions = nullptr)
        : IControl(plug, IRECTResize::Scaled(rect), paramIdx), mDeletions(deletions)
    {
    }
    ~TestControl() override
    {
        if (mDeletions)
            ++*mDeletions;
    }
    bool Draw(IGraphics*) override
    {
        ++mDraws;
        return true;
    }
    void OnMouseDown(int x, int y, IMouseMod* mod) override
    {
        Record("down", x, y);
        IControl::OnMouseDown(x, y, mod);
    }
    void OnMouseUp(int x, int y, IMouseMod*) override { Record("up", x, y); }
    void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod*) override
    {
        Record("drag", x, y, Numbers({dX, dY}));
    }
    void OnMouseDoubleClick(int x, int y, IMouseMod* mod) override
    {
        Record("dblclick", x, y);
        IControl::OnMouseDoubleClick(x, y, mod);
    }
    void OnMouseWheel(int x, int y, IMouseMod* mod, int delta) override
    {
        Record("wheel", x, y, Numbers({delta}) + (mod && mod->W ? " W" : ""));
    }
    bool OnKeyDown(int x, int y, int key) override
    {
        Record("key", x, y, Numbers({key}));
        return true;
    }
    void OnMouseHover(int x, int y, IMouseMod*) override { Record("hover", x, y); }
    void OnMouseLeave() override { mCalls.push_back("leave"); }
    void OnFileDrop(const char* path) override { mCalls.push_back(std::string("drop ") + path); }
    void OnIdle() override { ++mIdles; }
    void AddAux(int paramIdx)
    {
        AuxParam aux;
        aux.mParamIdx = paramIdx;
        mAuxParams.Add(aux);
    }
    double AuxValue(int i) const { return mAuxParams[i].mValue; }
    void SetDblAsSingleClick(bool on) { mDblAsSingleClick = on; }
    void SetMOWhenGreyed(bool on) { mMOWhenGreyed = on; }

    std::vector<std::string> mCalls;
    int mDraws = 0;
    int mIdles = 0;

private:
    // The numbers a call records after its position, each after a space.
    static std::string Numbers(std::initializer_list<int> numbers)
    {
        std::string text;
        for (const int number : numbers)
            text.append(" ").append(std::to_string(number));
        return text;
    }
    void Record(const char* what, int x, int y, const std::string& more = "")
    {
        mCalls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + more);
        // The events of bound controls are interleaved with the plug-in's in its log.
        if (RecordsTo)
            RecordsTo->push_back(mCalls.back());
    }
    int* mDeletions;

public:
    // When set, every recorded call also goes here (a plug-in's event log, to check order).
    std::vector<std::string>* RecordsTo = nullptr;
};
