// Script lines of the offline host's editor command.
#include "tools/host/EditorScript.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/x11/AlertDialog.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/X11Painter.h"
#include "tools/host/EditorSession.h"
#include "tools/host/HostOptions.h"

namespace {

// Turns a waiting line may take (a menu or dialog to open) before it fails.
constexpr int kMaxWaitTurns = 250;
constexpr int kDragSteps = 8;

bool ParseInt(const std::string& text, int* value)
{
    double number = 0;
    if (!ParseNumber(text, &number) || number != std::floor(number)) {
        return false;
    }
    *value = int(number);
    return true;
}

// Modifier words from index first on; false for an unknown word.
bool ParseMods(const std::vector<std::string>& words, std::size_t first, XTestInput::Mods* mods, bool* right)
{
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& w = words[i];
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
    const std::size_t colon = item.find(": ");
    return colon != std::string::npos && item.substr(colon + 2) == part;
}

} // namespace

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
        *error = "cannot read the script " + path;
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        mLines.push_back(line);
    }
    return true;
}

bool EditorScript::Fail(const std::string& message)
{
    mError = "line " + std::to_string(mLine + 1) + ": " + message;
    return false;
}

bool EditorScript::Step(EditorSession& session)
{
    if (Done() || Failed()) {
        return false;
    }
    // Input sent by the line before has not been handled yet.
    if (session.Loop().TurnBusy()) {
        return true;
    }
    const std::string& line = mLines[mLine];
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') {
        ++mLine;
        return true;
    }
    std::vector<bool> quoted;
    const std::vector<std::string> words = SplitScriptWords(line, &quoted);
    const std::size_t restAt = line.find(words[0], start) + words[0].size();
    const std::size_t restStart = line.find_first_not_of(" \t", restAt);
    const std::string rest = restStart == std::string::npos ? "" : line.substr(restStart);
    bool finished = false;
    if (words[0] == "expect") {
        if (words.size() != 3 || !quoted[1]) {
            return Fail("expect needs \"NAME\" VALUE");
        }
        double plain = 0;
        std::string text;
        if (!session.ControlValue(words[1], &plain, &text)) {
            return Fail("no parameter named \"" + words[1] + "\"");
        }
        if (quoted[2]) {
            if (text != words[2]) {
                return Fail("\"" + words[1] + "\" shows \"" + text + "\", not \"" + words[2] + "\"");
            }
        } else {
            double want = 0;
            if (!ParseNumber(words[2], &want)) {
                return Fail("not a number: " + words[2]);
            }
            if (std::fabs(plain - want) > 1e-6 * std::max(1.0, std::fabs(want))) {
                return Fail("\"" + words[1] + "\" is " + std::to_string(plain) + ", not " + words[2]);
            }
        }
        finished = true;
    } else {
        finished = Run(session, words, rest);
    }
    if (Failed()) {
        return false;
    }
    if (finished) {
        ++mLine;
        mPart = 0;
        mWaited = 0;
    } else if (++mWaited > kMaxWaitTurns) {
        return Fail("waited in vain for: " + line);
    }
    return true;
}

bool EditorScript::Run(EditorSession& session, const std::vector<std::string>& words, const std::string& rest)
{
    const std::string& command = words[0];
    XTestInput& input = session.Input();
    int ox = 0, oy = 0;
    session.WindowOrigin(&ox, &oy);
    auto ints = [&](std::size_t count, std::vector<int>* out) {
        out->assign(count, 0);
        if (words.size() < count + 1) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!ParseInt(words[i + 1], &(*out)[i])) {
                return false;
            }
        }
        return true;
    };
    std::vector<int> n;
    XTestInput::Mods mods;
    bool right = false;
    if (command == "move") {
        if (!ints(2, &n) || words.size() != 3) {
            return Fail("move needs X Y");
        }
        input.MoveTo(ox + n[0], oy + n[1]);
        return true;
    }
    if (command == "click" || command == "dblclick") {
        if (!ints(2, &n) || !ParseMods(words, 3, &mods, command == "click" ? &right : nullptr)) {
            return Fail(command + " needs X Y and modifiers (right shift ctrl alt cmd)");
        }
        for (int i = 0; i < (command == "click" ? 1 : 2); ++i) {
            input.Click(ox + n[0], oy + n[1], right ? 3 : 1, mods);
        }
        return true;
    }
    if (command == "drag") {
        if (!ints(4, &n) || !ParseMods(words, 5, &mods, nullptr)) {
            return Fail("drag needs X1 Y1 X2 Y2 and modifiers");
        }
        input.MoveTo(ox + n[0], oy + n[1]);
        input.Press(1, mods);
        for (int i = 1; i <= kDragSteps; ++i) {
            input.MoveTo(ox + n[0] + (n[2] - n[0]) * i / kDragSteps,
                         oy + n[1] + (n[3] - n[1]) * i / kDragSteps);
        }
        input.Release(1, mods);
        return true;
    }
    if (command == "wheel") {
        if (!ints(3, &n) || !ParseMods(words, 4, &mods, nullptr)) {
            return Fail("wheel needs X Y N and modifiers");
        }
        for (int i = 0; i < std::abs(n[2]); ++i) {
            input.Click(ox + n[0], oy + n[1], n[2] > 0 ? 4 : 5, mods);
        }
        return true;
    }
    if (command == "key") {
        if (words.size() != 2 || !input.Key(words[1], {})) {
            return Fail("unknown key " + (words.size() > 1 ? words[1] : std::string()));
        }
        return true;
    }
    if (command == "type") {
        if (!input.Type(rest)) {
            return Fail("cannot type " + rest);
        }
        return true;
    }
    if (command == "menu") {
        const auto menus = OpenMenuWindows(session.Connection());
        if (rest == "cancel") {
            if (menus.empty()) {
                return false;
            }
            input.Key("Escape", {});
            return true;
        }
        std::vector<std::string> parts;
        std::stringstream path(rest);
        for (std::string part; std::getline(path, part, '/');) {
            parts.push_back(part);
        }
        if (parts.empty()) {
            return Fail("menu needs a PATH");
        }
        if (int(menus.size()) <= mPart) {
            return false; // the menu (or the submenu) is not open yet
        }
        for (const auto& item : menus[std::size_t(mPart)]) {
            if (ItemMatches(item.text, parts[std::size_t(mPart)])) {
                input.Click((item.left + item.right) / 2, (item.top + item.bottom) / 2, 1, {});
                mWaited = 0;
                return ++mPart == int(parts.size());
            }
        }
        Fail("the open menu has no item \"" + parts[std::size_t(mPart)] + "\"");
        return false;
    }
    if (command == "answer-file") {
        if (rest.empty()) {
            return Fail("answer-file needs PATH or cancel");
        }
        session.Chooser().Answer(rest == "cancel" ? std::nullopt : std::optional<std::string>(rest));
        return true;
    }
    if (command == "answer-alert") {
        if (!ints(1, &n)) {
            return Fail("answer-alert needs N");
        }
        for (unsigned long window : WindowsWithProperty(session.Connection(), kAlertProperty)) {
            std::istringstream lines(TextProperty(session.Connection(), window, kAlertProperty));
            int result = 0, l = 0, t = 0, r = 0, b = 0;
            std::string label;
            while (lines >> result >> l >> t >> r >> b && std::getline(lines, label)) {
                if (result == n[0]) {
                    input.Click((l + r) / 2, (t + b) / 2, 1, {});
                    return true;
                }
            }
            Fail("the alert has no button answering " + words[1]);
            return false;
        }
        return false; // no alert open yet
    }
    if (command == "ticks") {
        if (!ints(1, &n) || n[0] < 0) {
            return Fail("ticks needs N");
        }
        session.Loop().Advance(long(n[0]) * (1000000L / EditorSession::kGuiFps));
        return true;
    }
    if (command == "render") {
        double seconds = 0;
        if (words.size() != 2 || !ParseNumber(words[1], &seconds) || seconds < 0) {
            return Fail("render needs SECONDS");
        }
        session.RenderSeconds(seconds);
        return true;
    }
    if (command == "expect-size") {
        int w = 0, h = 0;
        if (!ints(2, &n)) {
            return Fail("expect-size needs W H");
        }
        session.WindowSize(&w, &h);
        if (w != n[0] || h != n[1]) {
            return Fail("the window is " + std::to_string(w) + " x " + std::to_string(h));
        }
        return true;
    }
    if (command == "screenshot" || command == "dump") {
        std::string error;
        if (rest.empty()) {
            return Fail(command + " needs FILE");
        }
        if (!(command == "screenshot" ? session.Screenshot(rest, &error) : session.Dump(rest, &error))) {
            return Fail(error);
        }
        return true;
    }
    return Fail("unknown command " + command);
}
