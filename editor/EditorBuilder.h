// Adds the editor's controls to the GUI object table by table and records the indices they get.
#pragma once

#include "editor/EditorControlMap.h"
#include "editor/EditorControlRow.h"
#include "gui/framework/IBitmapRef.h"
#include "gui/framework/IColor.h"
#include "gui/framework/IText.h"

class IControl;
class IGraphics;
class PluginBase;

class EditorBuilder {
public:
    // Prepares the text styles; builds nothing yet.
    EditorBuilder(IGraphics* gui, PluginBase* plug, EditorControlMap* map);

    // Builds every row of the table in order (both instances of a twin row before the next row, or,
    // for blocks, every row of the first instance before the second's).
    // Indices join the table's groups and the rows' records. dx shifts every row; meter is the
    // MeterDisplayControls that Record::MeterControl rows fill.
    void AddTable(const ControlTable& table, int dx = 0, int meter = 0);
    // Adds a control built elsewhere: AddControl, then the tooltip (null: none). Answers the index.
    int Add(IControl* control, const char* tooltip);
    // The image of a resource id of the editor's image table, loaded through the GUI's cache; an
    // empty reference for an id the table does not have, and for a file whose header declares more
    // than twice the table's width or height (refused like a missing file: nothing of it is drawn).
    IBitmapRef Image(int id);

    IText* Style(TextStyleId id) { return &mStyles[int(id)]; }
    IColor* KnobBoxColour() { return &mKnobBoxColour; }
    IGraphics* Gui() const { return mGui; }
    PluginBase* Plug() const { return mPlug; }
    EditorControlMap& Map() { return *mMap; }

private:
    IControl* Make(const ControlRow& row, int instance, int dx);
    void AddRow(const ControlTable& table, const ControlRow& row, int instance, int dx, int meter);
    void RecordIndex(const ControlRow& row, int instance, int module, int meter, int index);

    IGraphics* mGui;
    PluginBase* mPlug;
    EditorControlMap* mMap;
    IText mStyles[int(TextStyleId::kCount)];
    IColor mKnobBoxColour;
};
