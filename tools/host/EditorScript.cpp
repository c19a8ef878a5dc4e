// Script lines of the offline host's editor command: the verb table and its handlers.
#include "tools/host/EditorScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/PrintableText.h"
#include "platform/x11/AlertDialog.h"
#include "platform/x11/PopupMenuWindow.h"
#include "tools/host/EditorSession.h"
#include "tools/host/HostOptions.h"

namespace {

// Turns a waiting line may take (a menu or dialog to open) before it fails.
constexpr int kMaxWaitTurns = 250;
// A drag is sent as this many pointer moves between the press and the release, so the plug-in sees
// motion along the way and not one jump.
constexpr int kDragSteps = 8;

// What a verb's handler answers for its line.
enum class Outcome {
    kDone,    // the line is finished
    kWaiting, // run the line again on the next turn
    kUsage,   // the line is not written as the verb's arguments say
    kFailed,  // the line failed; ScriptLine::error says why
};

// One line as a verb's handler sees it.
struct ScriptLine {
    EditorSession& session;
    const std::vector<std::string>& words; // words[0] is the verb
    const std::vector<bool>& quoted;       // per word: it was written in double quotes
    const std::string& rest;               // the text after the verb, as written
    // This and waited refer to the script's own mPart and mWaited, so what a handler stores here
    // is still there when the same line runs again on the next turn.
    int& part;                             // progress of a line that waits
    int& waited;                           // turns waited since the last progress
    std::string error;

    // Stores the message and returns kFailed, so that a handler can end with "return
    // line.Fail(...)"; Step then puts the line number in front.
    Outcome Fail(std::string message)
    {
        error = std::move(message);
        return Outcome::kFailed;
    }
    // The screen position of window pixel (x, y).
    void ScreenPoint(int x, int y, int* sx, int* sy) const
    {
        int ox = 0, oy = 0;
        // The origin is asked for at each call, so a window that has moved since the last line is
        // still hit. WindowOrigin gives 0, 0 when the window's place cannot be read.
        session.WindowOrigin(&ox, &oy);
        *sx = ox + x;
        *sy = oy + y;
    }
};

// One row of the verb table.
struct ScriptVerb {
    const char* name;
    const char* arguments;
    const char* help;
    // A handler runs inside the loop's turn hook and must not wait by itself: it returns kWaiting
    // and is called again from its top on a later turn. Whatever it does before that return is
    // therefore repeated, unless line.part records it.
    Outcome (*run)(ScriptLine& line);
};

// Takes a number only when it is whole and within plus or minus 1e9, so the cast to int cannot
// overflow. 2.5 fails the floor test, and so does NaN, which is unequal even to itself. On failure
// *value is left alone.
bool ParseInt(const std::string& text, int* value)
{
    double number = 0;
    if (!ParseNumber(text, &number) || number != std::floor(number) || std::fabs(number) > 1e9) {
        return false;
    }
    *value = int(number);
    return true;
}

// The count whole numbers after the verb; false when there are fewer or one is not a whole number.
bool Ints(const ScriptLine& line, std::size_t count, std::vector<int>* out)
{
    out->assign(count, 0);
    // One more than count, because words[0] is the verb. Further words are let through here, for
    // callers that read modifiers after the numbers; OnlyInts is the strict form.
    if (line.words.size() < count + 1) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!ParseInt(line.words[i + 1], &(*out)[i])) {
            return false;
        }
    }
    return true;
}

// Exactly count whole numbers after the verb.
bool OnlyInts(const ScriptLine& line, std::size_t count, std::vector<int>* out)
{
    return line.words.size() == count + 1 && Ints(line, count, out);
}

// Modifier words from index first on; false for an unknown word (right only where allowed).
bool ParseMods(const std::vector<std::string>& words, std::size_t first, XTestInput::Mods* mods, bool* right)
{
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& w = words[i];
        // With a null right the word falls through to the last branch and is refused, so "dblclick
        // 10 20 right" ends as a usage error and not as a left double-click.
        if (w == "right" && right) {
            *right = true;
        } else if (w == "shift") {
            mods->shift = true;
        } else if (w == "ctrl") {
            mods->control = true;
        } else if (w == "alt") {
            mods->alt = true;
        } else if (w == "cmd") {
            mods->super = true;
        } else {
            return false;
        }
    }
    return true;
}

// A menu item's text matches a path part as it stands or after its number prefix ("01: ").
bool ItemMatches(const std::string& item, const std::string& part)
{
    if (item == part) {
        return true;
    }
    // Only the first ": " counts as the end of a prefix: "01: Init" matches "Init", and "A: B: C"
    // matches "B: C" but not "C".
    const std::size_t colon = item.find(": ");
    return colon != std::string::npos && item.substr(colon + 2) == part;
}

// Compares a value or text with the expected word: a quoted word is a text, any other a number.
// what names the kind of value in messages ("" for a parameter).
Outcome CheckValue(ScriptLine& line, const std::string& what, double plain, const std::string& text)
{
    // Begins the failure messages: with what given as "the host control" it reads: the host
    // control "NAME". Both callers have passed IsExpectation, so words[1] and words[2] exist.
    const std::string subject = (what.empty() ? "" : what + " ") + "\"" + line.words[1] + "\"";
    const std::string& want = line.words[2];
    if (line.quoted[2]) {
        if (text != want) {
            return line.Fail(subject + " shows \"" + text + "\", not \"" + want + "\"");
        }
        return Outcome::kDone;
    }
    double number = 0;
    if (!ParseNumber(want, &number)) {
        return line.Fail("not a number: " + want);
    }
    // The tolerance is 1e-6 up to a magnitude of 1 and grows with the expected number beyond it:
    // for 48000 a difference of up to 0.048 passes. Without this, a value typed in decimal could
    // miss a float's nearest value.
    if (std::fabs(plain - number) > 1e-6 * std::max(1.0, std::fabs(number))) {
        return line.Fail(subject + " is " + NumberText(plain) + ", not " + want);
    }
    return Outcome::kDone;
}

// The name has to be in quotes even when it is a single word. The value may be quoted or not, as
// that choice tells CheckValue whether to compare text or number.
bool IsExpectation(const ScriptLine& line)
{
    return line.words.size() == 3 && line.quoted[1];
}

// ---- The handlers, in the table's order.

Outcome Move(ScriptLine& line)
{
    std::vector<int> n;
    if (!OnlyInts(line, 2, &n)) {
        return Outcome::kUsage;
    }
    int x = 0, y = 0;
    line.ScreenPoint(n[0], n[1], &x, &y);
    line.session.Input().MoveTo(x, y);
    return Outcome::kDone;
}

// Shared by click and dblclick. A double-click is two clicks sent at the same point straight after
// each other, with no turn of the loop between them.
Outcome Clicks(ScriptLine& line, int count, bool mayBeRight)
{
    std::vector<int> n;
    XTestInput::Mods mods;
    bool right = false;
    if (!Ints(line, 2, &n) || !ParseMods(line.words, 3, &mods, mayBeRight ? &right : nullptr)) {
        return Outcome::kUsage;
    }
    int x = 0, y = 0;
    line.ScreenPoint(n[0], n[1], &x, &y);
    for (int i = 0; i < count; ++i) {
        // X numbers the pointer buttons 1 for left and 3 for right.
        line.session.Input().Click(x, y, right ? 3 : 1, mods);
    }
    return Outcome::kDone;
}

Outcome Click(ScriptLine& line)
{
    return Clicks(line, 1, true);
}

Outcome DoubleClick(ScriptLine& line)
{
    return Clicks(line, 2, false);
}

// Presses at the first point, moves in equal steps to the second and releases there, all within
// one step of the script. The plug-in handles the events on later turns, which Step waits for
// before it runs the next line.
Outcome Drag(ScriptLine& line)
{
    std::vector<int> n;
    XTestInput::Mods mods;
    if (!Ints(line, 4, &n) || !ParseMods(line.words, 5, &mods, nullptr)) {
        return Outcome::kUsage;
    }
    XTestInput& input = line.session.Input();
    int x = 0, y = 0;
    line.ScreenPoint(n[0], n[1], &x, &y);
    input.MoveTo(x, y);
    input.Press(1, mods);
    for (int i = 1; i <= kDragSteps; ++i) {
        // Multiplying before dividing keeps the steps even and makes the last one land exactly on
        // the end point. From 10 to 30 the first step gives 10 + 20 * 1 / 8 = 12 and the eighth
        // 30; dividing first would stop at 26.
        line.ScreenPoint(n[0] + (n[2] - n[0]) * i / kDragSteps, n[1] + (n[3] - n[1]) * i / kDragSteps, &x,
                         &y);
        input.MoveTo(x, y);
    }
    input.Release(1, mods);
    return Outcome::kDone;
}

Outcome Wheel(ScriptLine& line)
{
    std::vector<int> n;
    XTestInput::Mods mods;
    if (!Ints(line, 3, &n) || !ParseMods(line.words, 4, &mods, nullptr)) {
        return Outcome::kUsage;
    }
    int x = 0, y = 0;
    line.ScreenPoint(n[0], n[1], &x, &y);
    // X reports the wheel as buttons, 4 for up and 5 for down, one click per step: N = -3 sends
    // three clicks of button 5, and N = 0 sends nothing.
    for (int i = 0; i < std::abs(n[2]); ++i) {
        line.session.Input().Click(x, y, n[2] > 0 ? 4 : 5, mods);
    }
    return Outcome::kDone;
}

Outcome Key(ScriptLine& line)
{
    if (line.words.size() != 2) {
        return Outcome::kUsage;
    }
    if (!line.session.Input().Key(line.words[1], {})) {
        return line.Fail("unknown key " + line.words[1]);
    }
    return Outcome::kDone;
}

Outcome Type(ScriptLine& line)
{
    // Takes the text after the verb as written, not the split words, so that quotes and runs of
    // spaces within it are typed too.
    if (line.rest.empty()) {
        return Outcome::kUsage;
    }
    if (!line.session.Input().Type(line.rest)) {
        return line.Fail("cannot type " + line.rest);
    }
    return Outcome::kDone;
}

// Works through the path one part per open menu: line.part is both the index of the wanted part
// and that of the menu window it is looked for in. Each click may open a submenu, which appears
// only on a later turn, so the line waits between parts.
Outcome Menu(ScriptLine& line)
{
    const auto menus = OpenMenuWindows(line.session.Connection());
    if (line.rest == "cancel") {
        // Escape is sent only once a menu is open, as before that it would go to whatever else has
        // the keyboard.
        if (menus.empty()) {
            return Outcome::kWaiting;
        }
        line.session.Input().Key("Escape", {});
        return Outcome::kDone;
    }
    std::vector<std::string> parts;
    std::stringstream path(line.rest);
    for (std::string part; std::getline(path, part, '/');) {
        parts.push_back(part);
    }
    if (parts.empty()) {
        return Outcome::kUsage;
    }
    if (int(menus.size()) <= line.part) {
        return Outcome::kWaiting; // the menu (or the submenu) is not open yet
    }
    const std::string& wanted = parts[std::size_t(line.part)];
    for (const auto& item : menus[std::size_t(line.part)]) {
        if (ItemMatches(item.text, wanted)) {
            // The item's bounds are used as screen coordinates, so the centre goes to Click
            // without ScreenPoint.
            line.session.Input().Click((item.left + item.right) / 2, (item.top + item.bottom) / 2, 1, {});
            // Each chosen part gets the full number of waiting turns for the next menu to open.
            line.waited = 0;
            // For "GUI Scale/150%" the first click raises part to 1 of 2 and the line waits; the
            // second raises it to 2 and the line is done.
            return ++line.part == int(parts.size()) ? Outcome::kDone : Outcome::kWaiting;
        }
    }
    // A menu that is open but lacks the item fails at once, since waiting is only for menus that
    // have yet to open.
    return line.Fail("the open menu has no item \"" + wanted + "\"");
}

Outcome AnswerFile(ScriptLine& line)
{
    if (line.rest.empty()) {
        return Outcome::kUsage;
    }
    // Hands the answer to the session's chooser, from which ChooseThroughScript fetches it when
    // the plug-in asks for a file. This line does not check that a dialog is open. The path is the
    // raw rest of the line: spaces need no quotes, and quotes would become part of it.
    line.session.Chooser().Answer(line.rest == "cancel" ? std::nullopt
                                                        : std::optional<std::string>(line.rest));
    return Outcome::kDone;
}

Outcome AnswerColor(ScriptLine& line)
{
    if (line.rest == "cancel") {
        line.session.ColorAnswers().Answer(std::nullopt);
        return Outcome::kDone;
    }
    std::vector<int> n;
    if (!OnlyInts(line, 3, &n)) {
        return Outcome::kUsage;
    }
    for (int channel : n) {
        // A number out of range is well formed, so it gets a message of its own that names the
        // value, not the usage text.
        if (channel < 0 || channel > 255) {
            return line.Fail("a colour channel runs from 0 to 255, not " + std::to_string(channel));
        }
    }
    line.session.ColorAnswers().Answer(RgbColor{n[0], n[1], n[2]});
    return Outcome::kDone;
}

Outcome AnswerAlert(ScriptLine& line)
{
    std::vector<int> n;
    if (!OnlyInts(line, 1, &n)) {
        return Outcome::kUsage;
    }
    const auto buttons = OpenAlertButtons(line.session.Connection());
    if (buttons.empty()) {
        // Ends this turn only; once an alert is open, a result that none of its buttons has fails
        // without further waiting.
        return Outcome::kWaiting; // no alert open yet
    }
    for (const auto& b : buttons) {
        if (b.result == n[0]) {
            line.session.Input().Click((b.left + b.right) / 2, (b.top + b.bottom) / 2, 1, {});
            return Outcome::kDone;
        }
    }
    return line.Fail("the alert has no button answering " + line.words[1]);
}

Outcome Ticks(ScriptLine& line)
{
    std::vector<int> n;
    if (!OnlyInts(line, 1, &n) || n[0] < 0) {
        return Outcome::kUsage;
    }
    // Under a script the loop's clock is a manual one, so timers see time pass by this call and
    // not by how long the run takes. The product is formed in long, since a large N would overflow
    // an int.
    line.session.Loop().Advance(long(n[0]) * (1000000L / EditorSession::kGuiFps));
    return Outcome::kDone;
}

Outcome Render(ScriptLine& line)
{
    double seconds = 0;
    if (line.words.size() != 2 || !ParseNumber(line.words[1], &seconds) || seconds < 0) {
        return Outcome::kUsage;
    }
    // Renders the whole length within this one step, in blocks of at most 512 frames, so the loop
    // does not turn until it is finished. A length of 0 renders nothing.
    line.session.RenderSeconds(seconds);
    return Outcome::kDone;
}

Outcome Expect(ScriptLine& line)
{
    if (!IsExpectation(line)) {
        return Outcome::kUsage;
    }
    const std::string& name = line.words[1];
    double plain = 0;
    std::optional<std::string> text;
    if (!line.session.ParamValue(name, &plain, &text)) {
        std::string control;
        double ignored = 0;
        // Looked up only to improve the message: a name that is no plug-in parameter may still be
        // one of the host's controls, which expect-control checks.
        const bool hostOnly = line.session.ControlValue(name, &ignored, &control);
        return line.Fail("the plug-in has no parameter named \"" + name + "\"" +
                         (hostOnly ? " (it is a host control: see expect-control)" : ""));
    }
    // Without this a parameter that has no display texts would be compared as "", and the message
    // would claim that it shows an empty text.
    if (line.quoted[2] && !text) {
        return line.Fail("\"" + name + "\" has no display texts: expect its value");
    }
    return CheckValue(line, "", plain, text.value_or(""));
}

Outcome ExpectControl(ScriptLine& line)
{
    if (!IsExpectation(line)) {
        return Outcome::kUsage;
    }
    double plain = 0;
    std::string text;
    if (!line.session.ControlValue(line.words[1], &plain, &text)) {
        return line.Fail("the host has no control named \"" + line.words[1] + "\"");
    }
    return CheckValue(line, "the host control", plain, text);
}

Outcome ExpectSize(ScriptLine& line)
{
    std::vector<int> n;
    if (!OnlyInts(line, 2, &n)) {
        return Outcome::kUsage;
    }
    int w = 0, h = 0;
    line.session.WindowSize(&w, &h);
    if (w != n[0] || h != n[1]) {
        return line.Fail("the window is " + std::to_string(w) + " x " + std::to_string(h));
    }
    return Outcome::kDone;
}

Outcome Screenshot(ScriptLine& line)
{
    std::string error;
    if (line.rest.empty()) {
        return Outcome::kUsage;
    }
    // The file name is the rest of the line as written, so it may hold spaces without quotes.
    return line.session.Screenshot(line.rest, &error) ? Outcome::kDone : line.Fail(error);
}

Outcome Dump(ScriptLine& line)
{
    std::string error;
    if (line.rest.empty()) {
        return Outcome::kUsage;
    }
    return line.session.Dump(line.rest, &error) ? Outcome::kDone : line.Fail(error);
}

// The verbs. A row's arguments are what "ostrel-host --help" and the message about a badly written
// line show; the README's table of script lines lists the same rows.
constexpr ScriptVerb kVerbs[] = {
    {"move", "X Y", "moves the pointer to window pixel X Y", Move},
    {"click", "X Y [right] [MODS]", "a left (or right) click; MODS: any of shift ctrl alt cmd", Click},
    {"dblclick", "X Y [MODS]", "a left double-click", DoubleClick},
    {"drag", "X1 Y1 X2 Y2 [MODS]", "presses the left button at X1 Y1, moves to X2 Y2 and releases it", Drag},
    {"wheel", "X Y N [MODS]", "turns the wheel N steps at X Y (up when N is positive)", Wheel},
    {"key", "NAME", "presses and releases a key by its X name (Return, Escape, Up, a)", Key},
    {"type", "TEXT", "types the ASCII text", Type},
    {"menu", "PATH or cancel",
     "chooses in the open menu by item text, a submenu's after a / (GUI Scale/150%), or closes it", Menu},
    {"answer-file", "PATH or cancel", "answers the file dialog", AnswerFile},
    {"answer-color", "R G B or cancel", "answers the colour chooser (each channel 0 to 255)", AnswerColor},
    {"answer-alert", "N", "presses the open alert's button with result N", AnswerAlert},
    {"ticks", "N", "advances the GUI clock by N ticks", Ticks},
    {"render", "SECONDS", "renders that much audio through the instance", Render},
    {"expect", "\"NAME\" VALUE or \"TEXT\"",
     "checks the plug-in's parameter: its plain value or display text", Expect},
    {"expect-control", "\"NAME\" VALUE or \"TEXT\"",
     "checks the host's control, its plain value or text; the Info menu's changes never reach it",
     ExpectControl},
    {"expect-size", "W H", "checks the window's size", ExpectSize},
    {"screenshot", "FILE", "the window's screen area as PNG (open menus and tooltips included)", Screenshot},
    {"dump", "FILE", "every control as JSON", Dump},
};

// The match is exact, case included. The loop takes each row by reference because the address is
// returned: it points into the table and stays valid for the whole run.
const ScriptVerb* FindVerb(const std::string& name)
{
    for (const ScriptVerb& verb : kVerbs) {
        if (name == verb.name) {
            return &verb;
        }
    }
    return nullptr;
}

std::string VerbNames()
{
    std::string names;
    for (const ScriptVerb& verb : kVerbs) {
        names += (names.empty() ? "" : ", ") + std::string(verb.name);
    }
    return names;
}

} // namespace

std::string EditorScript::Usage()
{
    std::size_t width = 0;
    for (const ScriptVerb& verb : kVerbs) {
        // Measures the longest "verb arguments" pair, so that the help column lines up whatever
        // rows the table holds. At present that is expect-control with 37 characters.
        width = std::max(width, std::string(verb.name).size() + 1 + std::string(verb.arguments).size());
    }
    std::string usage;
    for (const ScriptVerb& verb : kVerbs) {
        std::string syntax = std::string(verb.name) + " " + verb.arguments;
        // Pads to the common column; the 2 leaves a gap even after the longest row. "dump FILE"
        // has 9 characters and is padded to 39.
        syntax.resize(width + 2, ' ');
        usage += "  " + syntax + verb.help + "\n";
    }
    return usage;
}

// Both lists grow together, one flag per word. A quote opens a quoted word only at the word's
// start; elsewhere it is an ordinary character. There is no escape for a quote inside a quoted
// word.
std::vector<std::string> SplitScriptWords(const std::string& line, std::vector<bool>* quoted)
{
    std::vector<std::string> words;
    quoted->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            // A quote that is never closed takes the rest of the line as its word. Then stop is
            // the line's size, i ends up one past it, and the outer loop stops.
            const std::size_t stop = end == std::string::npos ? line.size() : end;
            words.push_back(line.substr(i + 1, stop - i - 1));
            quoted->push_back(true);
            i = stop + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
                ++end;
            }
            words.push_back(line.substr(i, end - i));
            quoted->push_back(false);
            i = end;
        }
    }
    return words;
}

bool EditorScript::Load(const std::string& path, std::string* error)
{
    std::ifstream file(path);
    if (!file) {
        *error = "cannot read the script " + PrintableText(path);
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        // Drops the carriage return of a script saved with CR LF line ends, which would otherwise
        // stick to the line's last word.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Blank lines and comments are stored as well, so that an index into mLines plus one is
        // the line's number in the file.
        mLines.push_back(line);
    }
    return true;
}

// Records the error and returns false, which Step passes on. mLine stays on the failed line, and
// as the message is never empty, Failed() holds from here on.
bool EditorScript::Fail(const std::string& message)
{
    // A line's message is one line quoting the script's words, whose control bytes are escaped here.
    mError = "line " + std::to_string(mLine + 1) + ": " + PrintableText(message);
    return false;
}

// Runs at most one line per call. True means that the script goes on, false that it has ended or
// failed. A line that is done advances mLine, while a waiting one leaves it, so the next call
// splits and runs the same line afresh.
bool EditorScript::Step(EditorSession& session)
{
    if (Done() || Failed()) {
        return false;
    }
    // Input sent by the line before has not been handled yet.
    if (session.Loop().TurnBusy()) {
        // These turns do not count as waiting, so a slow plug-in does not use up the line's
        // allowance.
        return true;
    }
    const std::string& text = mLines[mLine];
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos || text[start] == '#') {
        ++mLine;
        return true;
    }
    std::vector<bool> quoted;
    const std::vector<std::string> words = SplitScriptWords(text, &quoted);
    // The line has a character that is neither blank nor "#", so the split gives at least one word
    // and words[0] exists.
    const ScriptVerb* verb = FindVerb(words[0]);
    if (!verb) {
        return Fail("unknown command " + words[0] + " (the commands are " + VerbNames() + ")");
    }
    // Finds the raw text behind the verb, which the split has lost: in "type  a  b" the verb ends
    // at 4, the rest starts at 6 and is "a  b" with its inner spaces. Trailing blanks stay too.
    const std::size_t restAt = text.find(words[0], start) + words[0].size();
    const std::size_t restStart = text.find_first_not_of(" \t", restAt);
    const std::string rest = restStart == std::string::npos ? "" : text.substr(restStart);
    ScriptLine line{session, words, quoted, rest, mPart, mWaited, {}};
    switch (verb->run(line)) {
    case Outcome::kUsage:
        return Fail(std::string(verb->name) + " needs " + verb->arguments);
    case Outcome::kFailed:
        return Fail(line.error);
    case Outcome::kDone:
        ++mLine;
        // Both counters belong to one line and must be cleared before the next, or a later menu
        // line would start at the wrong part of its path.
        mPart = 0;
        mWaited = 0;
        return true;
    case Outcome::kWaiting:
        break;
    }
    // The limit covers turns without progress: the 250th still passes and the 251st fails. It
    // keeps a script from hanging on a menu or an alert that never opens.
    if (++mWaited > kMaxWaitTurns) {
        return Fail("waited in vain for: " + text);
    }
    return true;
}
