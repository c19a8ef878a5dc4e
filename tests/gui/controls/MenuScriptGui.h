// A GUI object whose menu shower, file chooser, alert and link calls record what was asked and
// answer as scripted, and which records the mouse-down flag while a menu is open.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "gui/framework/IGraphics.h"

class MenuScriptGui : public IGraphics {
public:
    MenuScriptGui(PluginBase* plug) : IGraphics(plug, 836, 740, 25) {}

    // The menu as lines: "-" a separator, "#" before a title, "*" after a ticked item, and a
    // submenu as its entry followed by its items indented by two blanks.
    static void Describe(const IPopupMenu& menu, std::vector<std::string>& out,
                         const std::string& indent = "")
    {
        for (int i = 0; i < menu.GetNItems(); ++i) {
            const IPopupMenuItem* item = menu.GetItem(i);
            if (item->IsSeparator()) {
                out.push_back(indent + "-");
                continue;
            }
            out.push_back(indent + (item->IsTitle() ? "#" : "") + item->GetText() +
                          (item->GetChecked() ? "*" : ""));
            if (item->GetSubmenu())
                Describe(*item->GetSubmenu(), out, indent + "  ");
        }
    }

    // Picks the scripted choice: "Item" in the top menu or "Submenu/Item"; "" dismisses the menu.
    IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* area) override
    {
        mMenuLines.clear();
        Describe(*menu, mMenuLines);
        mMenuArea = *area;
        mFlagWhileOpen = mMouseIsDown.load();
        ++mMenus;
        const std::string pick = mPicks.empty() ? std::string() : mPicks.front();
        if (!mPicks.empty())
            mPicks.pop_front();
        const size_t slash = pick.find('/');
        IPopupMenu* target = menu;
        std::string text = pick;
        if (slash != std::string::npos) {
            target = nullptr;
            for (int i = 0; i < menu->GetNItems(); ++i)
                if (pick.compare(0, slash, menu->GetItemText(i)) == 0)
                    target = menu->GetItem(i)->GetSubmenu();
            text = pick.substr(slash + 1);
        }
        for (int i = 0; target && !pick.empty() && i < target->GetNItems(); ++i)
            if (text == target->GetItemText(i)) {
                target->SetChosenItemIdx(i);
                return target;
            }
        return nullptr;
    }
    void ChooseFile(StrBuf* file, int action, StrBuf* folder, const char* extensions) override
    {
        mChooserActions.push_back(action);
        mChooserFolder = folder->Get();
        mChooserTypes = extensions ? extensions : "";
        // A chooser may move the folder it was given.
        folder->Set("/elsewhere/");
        file->Set(mFileAnswer.c_str());
    }
    int ShowAlert(const char* text, const char* caption, int type) override
    {
        mAlerts.push_back(std::string(caption) + ": " + text);
        mAlertTypes.push_back(type);
        return 1;
    }
    bool OpenLink(const char* url) override
    {
        mLinks.push_back(url);
        return true;
    }

    std::deque<std::string> mPicks;
    std::vector<std::string> mMenuLines;
    IRECT mMenuArea;
    bool mFlagWhileOpen = true;
    int mMenus = 0;
    std::string mFileAnswer;
    std::vector<int> mChooserActions;
    std::string mChooserFolder;
    std::string mChooserTypes;
    std::vector<std::string> mAlerts;
    std::vector<int> mAlertTypes;
    std::vector<std::string> mLinks;
};
