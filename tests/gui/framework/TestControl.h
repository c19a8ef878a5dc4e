// A control for tests that draws nothing and counts its deletions.
#pragma once

#include "gui/framework/IControl.h"

class TestControl : public IControl {
public:
    TestControl(PluginBase* plug, int paramIdx, IRECT rect = IRECT(), int* deletions = nullptr)
        : IControl(plug, paramIdx), mDeletions(deletions)
    {
        SetBounds(rect);
    }
    ~TestControl() override
    {
        if (mDeletions)
            ++*mDeletions;
    }
    bool Draw(IGraphics*) override { return true; }
    void AddAux(int paramIdx)
    {
        AuxParam aux;
        aux.mParamIdx = paramIdx;
        mAuxParams.Add(aux);
    }
    double AuxValue(int i) const { return mAuxParams[i].mValue; }

private:
    int* mDeletions;
};
