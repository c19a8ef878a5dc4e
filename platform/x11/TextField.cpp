// One-line text entry field.
#include "platform/x11/TextField.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/x11/FieldCanvas.h"
#include "platform/x11/X11Painter.h"

namespace {

// Keeps a line of UTF-8 text with a caret and an all-or-nothing selection, and paints it into its
// own child window. Open creates the window and the constructor routes its events here; Edit,
// Insert and clicks then change the text, caret or selection and call Draw, which repaints the
// whole field from that state. The caret is a byte offset that must stay at the start of a UTF-8
// sequence or at the end of the text. With a canvas the picture is composed there and handed to
// the presenter; without one the painter draws straight into the window.
constexpr int kPadding = 3;
constexpr std::uint32_t kSelection = 0xb5d5ff, kBorder = 0x3b6fd1;

// Steps over whole UTF-8 sequences.
std::size_t PrevChar(const std::string& s, std::size_t i)
{
    // Continuation bytes have the form 10xxxxxx and are passed over until a lead byte is met: in
    // the bytes 61 c3 a9, offset 3 goes back to 1. Offset 0 stays 0.
    while (i > 0) {
        --i;
        if ((static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) {
            break;
        }
    }
    return i;
}

std::size_t NextChar(const std::string& s, std::size_t i)
{
    // Steps off the lead byte, then over its continuation bytes: in 61 c3 a9, offset 1 goes to 3.
    // At the end of the text the offset stays put.
    if (i < s.size()) {
        ++i;
    }
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) {
        ++i;
    }
    return i;
}

} // namespace

std::unique_ptr<TextField> TextField::Open(X11Connection& connection, unsigned long parent, int x, int y,
                                           int width, int height, const std::string& text, Align align,
                                           const Look& look)
{
    // The server refuses a window without area, and a negative size would turn huge in the
    // unsigned casts below.
    if (width < 1 || height < 1 || connection.Broken()) {
        return nullptr;
    }
    Display* d = static_cast<Display*>(connection.XDisplay());
    XSetWindowAttributes attributes{};
    attributes.background_pixel = look.background; // true-colour visuals only, as everywhere here
    attributes.event_mask = ExposureMask | ButtonPressMask;
    const unsigned long errors = X11Connection::ErrorCount();
    const ::Window window =
        XCreateWindow(d, parent, x, y, unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // XCreateWindow returns an id before the server has judged the request; only after this round
    // trip does the error count tell whether the window exists.
    XSync(d, False);
    if (!window || X11Connection::ErrorCount() != errors) {
        return nullptr;
    }
    std::unique_ptr<TextField> field(new TextField(connection, window, width, height, text, align, look));
    XMapRaised(d, window);
    field->Draw();
    return field;
}

TextField::TextField(X11Connection& connection, unsigned long window, int width, int height,
                     const std::string& text, Align align, const Look& look)
    : mConnection(connection), mPainter(std::make_unique<X11Painter>(connection)), mLook(look),
      mPresenter(connection), mWindow(window), mWidth(width), mHeight(height), mText(text),
      mCaret(text.size()), mAllSelected(!text.empty()), mAlign(align)
{
    mConnection.Route(mWindow, this);
}

TextField::~TextField()
{
    // The route holds a bare pointer to this field, so it goes even when the connection is broken
    // and no window can be destroyed.
    mConnection.Unroute(mWindow);
    if (!mConnection.Broken()) {
        XDestroyWindow(static_cast<Display*>(mConnection.XDisplay()), mWindow);
        mConnection.Flush();
    }
}

bool TextField::Edit(std::uint32_t keysym)
{
    switch (keysym) {
    case XK_Left:
    case XK_KP_Left:
        // With the whole text selected, Left and Right only collapse the selection to its start or
        // end; otherwise they move by one character.
        mCaret = mAllSelected ? 0 : PrevChar(mText, mCaret);
        break;
    case XK_Right:
    case XK_KP_Right:
        mCaret = mAllSelected ? mText.size() : NextChar(mText, mCaret);
        break;
    case XK_Home:
        mCaret = 0;
        break;
    case XK_End:
        mCaret = mText.size();
        break;
    case XK_BackSpace:
        if (mAllSelected) {
            mText.clear();
            mCaret = 0;
        } else if (mCaret > 0) {
            const std::size_t from = PrevChar(mText, mCaret);
            mText.erase(from, mCaret - from);
            mCaret = from;
        }
        break;
    case XK_Delete:
    case XK_KP_Delete:
        if (mAllSelected) {
            mText.clear();
            mCaret = 0;
        } else if (mCaret < mText.size()) {
            mText.erase(mCaret, NextChar(mText, mCaret) - mCaret);
        }
        break;
    default:
        // An unhandled key leaves text, caret and selection as they were and causes no repaint.
        return false;
    }
    mAllSelected = false;
    Draw();
    return true;
}

void TextField::Insert(const std::string& text)
{
    if (mAllSelected) {
        mText.clear();
        mCaret = 0;
        mAllSelected = false;
    }
    mText.insert(mCaret, text);
    // The caret advances by bytes: a two-byte character inserted at offset 1 leaves it at 3. The
    // inserted text must hold whole UTF-8 sequences to keep the caret on a boundary.
    mCaret += text.size();
    Draw();
}

int TextField::LineHeight() const
{
    return mLook.canvas ? mLook.canvas->LineHeight() : mPainter->LineHeight();
}

int TextField::TextWidth(const std::string& text) const
{
    return mLook.canvas ? mLook.canvas->TextWidth(text) : mPainter->TextWidth(text);
}

void TextField::Fill(int x, int y, int width, int height, std::uint32_t rgb)
{
    if (mLook.canvas) {
        mLook.canvas->Fill(x, y, width, height, rgb);
    } else {
        mPainter->Fill(mWindow, x, y, width, height, rgb);
    }
}

void TextField::DrawText(int x, int top, const std::string& text, std::uint32_t rgb)
{
    if (mLook.canvas) {
        mLook.canvas->Text(x, top, text, rgb);
    } else {
        // The painter takes the baseline, while the canvas takes the top of the line, hence the
        // added ascent.
        mPainter->Text(mWindow, x, top + mPainter->Ascent(), text, rgb);
    }
}

void TextField::Draw()
{
    if (mConnection.Broken()) {
        return;
    }
    if (mLook.canvas) {
        mLook.canvas->Begin(mWidth, mHeight, mLook.background);
    } else {
        mPainter->Fill(mWindow, 0, 0, mWidth, mHeight, mLook.background);
    }
    if (mLook.border) {
        Fill(0, 0, mWidth, 1, kBorder);
        Fill(0, mHeight - 1, mWidth, 1, kBorder);
        Fill(0, 0, 1, mHeight, kBorder);
        Fill(mWidth - 1, 0, 1, mHeight, kBorder);
    }
    const int textWidth = TextWidth(mText);
    int x = kPadding;
    if (mAlign == Align::Center) {
        // Text wider than the field makes x negative here and for right alignment: width 100 and
        // text 120 give -10, so both ends are cut equally.
        x = (mWidth - textWidth) / 2;
    } else if (mAlign == Align::Right) {
        x = mWidth - kPadding - textWidth;
    }
    // The fixed font's line sits one pixel above the middle, as it always has.
    const int top = mLook.canvas ? (mHeight - LineHeight()) / 2
                                 : (mHeight + mPainter->Ascent()) / 2 - 1 - mPainter->Ascent();
    // The selection is filled before the text is drawn, or it would cover the letters.
    if (mAllSelected) {
        Fill(x, top, textWidth, LineHeight(), kSelection);
    }
    DrawText(x, top, mText, mLook.text);
    // Measuring the text before the caret puts the bar on a character edge; at offset 0 it stands
    // at x itself.
    const int caretX = x + TextWidth(mText.substr(0, mCaret));
    Fill(caretX, top, 1, LineHeight(), mLook.text);
    if (mLook.canvas) {
        std::size_t rowBytes = 0;
        if (const std::uint8_t* pixels = mLook.canvas->Pixels(&rowBytes)) {
            mPresenter.Show(mWindow, pixels, mWidth, mHeight, rowBytes, 1);
        }
    }
    mConnection.Flush();
}

void TextField::OnXEvent(const XEvent& event)
{
    // The count tells how many Expose events still follow; as Draw repaints everything, one
    // repaint at the last is enough.
    if (event.type == Expose && event.xexpose.count == 0) {
        Draw();
    } else if (event.type == ButtonPress && event.xbutton.button <= 3) {
        // A click in the field ends a whole selection and puts the caret at the end.
        mAllSelected = false;
        mCaret = mText.size();
        Draw();
    }
}
