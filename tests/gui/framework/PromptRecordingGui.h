// A GUI object whose menu and text entry are test doubles: a menu records its texts and answers a set
// choice, a text entry records what it was opened for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/framework/IGraphics.h"
#include "gui/framework/IPopupMenu.h"

template <class Base> class PromptRecordingGui : public Base {
public:
    using Base::Base;
    IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* area) override
    {
        mMenuTexts.clear();
        for (int i = 0; i < menu->GetNItems(); ++i)
            mMenuTexts.push_back(std::string(menu->GetItemText(i)) +
                                 (menu->GetItem(i)->GetChecked() ? "*" : ""));
        mMenuArea = *area;
        mFlagWhileOpen = this->mMouseIsDown.load();
        ++mMenus;
        if (mWhileOpen)
            mWhileOpen();
        if (mChoice < 0)
            return nullptr;
        menu->SetChosenItemIdx(mChoice);
        return menu;
    }
    void CreateTextEntry(IControl* control, IText*, IRECT* area, const char* text, IParam*) override
    {
        mEntryControl = control;
        mEntryArea = *area;
        mEntryText = text ? text : "";
    }

    // Each item's text, "*" after a checked one.
    std::vector<std::string> mMenuTexts;
    IRECT mMenuArea;
    // The GUI's mouse-down flag while the menu was open.
    bool mFlagWhileOpen = true;
    int mMenus = 0;
    // Runs while the menu is shown.
    std::function<void()> mWhileOpen;
    // The item chosen; below 0 the menu is dismissed.
    int mChoice = -1;
    IControl* mEntryControl = nullptr;
    IRECT mEntryArea;
    std::string mEntryText;
};
