/*
 * Loads forms from stored resources, gives them platform windows and runs the message loop that
 * drives them. A form's constructor registers it with Screen; ReadForm then fills its properties,
 * creates the window, scales the layout and applies the client size before completing the load.
 * Run shows the main form and takes messages one at a time, and what a handler raises ends in
 * TApplication::HandleException. Closing the main form posts a quit message, and taking that
 * message ends the loop.
 */
#include "vcl/Forms.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/EscapeControls.h"
#include "vcl/FormReader.h"
#include "vcl/Icon.h"
#include "vcl/PropertyValue.h"
#include "vcl/Windows.h"

TApplication* Application = nullptr;
// Must be set before the first form is constructed and must outlive the last one, because TForm's
// constructor and destructor both use its form list without a null check.
TScreen* Screen = nullptr;

// --- TScreen ---

TScreen::TScreen(TComponent* AOwner)
    : TComponent(AOwner), FPixelsPerInch(platform::Current().GetLogicalPixelsPerInch()) {}

// Asked of the platform on each call, unlike the resolution, which is fixed when the screen object
// is constructed.
int TScreen::Width() const { return platform::Current().GetScreenSize().Width; }
int TScreen::Height() const { return platform::Current().GetScreenSize().Height; }

// --- TForm ---

namespace {

constexpr std::array<TIdentMapEntry<TBorderIcon>, 4> kBorderIcons{{
    {"biSystemMenu", biSystemMenu},
    {"biMinimize", biMinimize},
    {"biMaximize", biMaximize},
    {"biHelp", biHelp},
}};

constexpr std::array<TIdentMapEntry<TFormBorderStyle>, 6> kBorderStyles{{
    {"bsNone", bsNone},
    {"bsSingle", bsSingle},
    {"bsSizeable", bsSizeable},
    {"bsDialog", bsDialog},
    {"bsToolWindow", bsToolWindow},
    {"bsSizeToolWin", bsSizeToolWin},
}};

// Of the form styles and positions, the two that a window of this program
// can take.
constexpr std::array<TIdentMapEntry<TFormStyle>, 2> kFormStyles{{
    {"fsNormal", fsNormal},
    {"fsStayOnTop", fsStayOnTop},
}};

// A name missing from this table, such as poDefault, makes ValueNamed raise EReadError and ends
// the load.
constexpr std::array<TIdentMapEntry<TPosition>, 2> kPositions{{
    {"poDesigned", poDesigned},
    {"poScreenCenter", poScreenCenter},
}};

TBorderIcon BorderIconNamed(const std::string& Name) {
    const std::optional<TBorderIcon> icon = IdentToValue(Name, kBorderIcons);
    if (!icon) {
        throw EReadError("Invalid border icon " + Name);
    }
    return *icon;
}

// The value that Map gives the identifier, or EReadError.
template <class TMap> auto ValueNamed(const std::string& Ident, const TMap& Map) {
    const auto value = IdentToValue(Ident, Map);
    if (!value) {
        throw EReadError("Invalid property value");
    }
    return *value;
}

} // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner), PixelsPerInch(Screen->PixelsPerInch()) {
    Visible = false;
    Color = clSilver;
    Width = 320;
    Height = 240;
    Screen->FForms.push_back(this);
    SyncCanvas();
}

// The canvas gives up its context while the window still exists. The components go last but inside
// this body, so the form is still a whole TForm while they are destroyed.
TForm::~TForm() {
    Hide();
    FCanvas.FreeHandle();
    if (FHandle != 0) {
        platform::Current().DestroyWindow(FHandle);
        FHandle = 0;
    }
    std::erase(Screen->FForms, this);
    DestroyComponents();
}

// Creation waits until something needs the window, so that the properties read from the resource
// are in place when CreateHandle copies them into the style.
platform::WindowHandle TForm::Handle() {
    if (FHandle == 0) {
        CreateHandle();
    }
    return FHandle;
}

void TForm::CreateHandle() {
    platform::WindowStyle style;
    style.Caption = Caption;
    style.Position = {Left, Top};
    // A client size not yet given is 0, and Width or Height then stands in for it: a new form
    // without a resource asks for 320 by 240.
    style.ClientSize = {FClientWidth > 0 ? FClientWidth : Width,
                        FClientHeight > 0 ? FClientHeight : Height};
    style.Owner = Application->Handle();
    style.TopMost = FormStyle == fsStayOnTop;
    style.SystemMenu = (BorderIcons & biSystemMenu) != 0 && BorderStyle != bsNone;
    // Both boxes depend on the system menu. With BorderIcons = 3 (system menu and minimize) a
    // bsSizeable form gets a minimize box but no maximize box; with BorderIcons = 6 it gets
    // neither.
    style.MinimizeBox = style.SystemMenu && (BorderIcons & biMinimize) != 0;
    style.MaximizeBox = style.SystemMenu && (BorderIcons & biMaximize) != 0;
    style.Sizeable = BorderStyle == bsSizeable || BorderStyle == bsSizeToolWin;
    FHandle = platform::Current().CreateFormWindow(style, FWindow);
}

int TForm::ClientWidth() const {
    return FHandle != 0 ? platform::Current().GetClientSize(FHandle).Width : FClientWidth;
}

int TForm::ClientHeight() const {
    return FHandle != 0 ? platform::Current().GetClientSize(FHandle).Height : FClientHeight;
}

void TForm::SetClientWidth(int Value) {
    // While loading, the value is held back even if the window exists, since ScaleToScreen may
    // still rescale it. Without a window, CreateHandle picks it up later.
    if (Loading() || FHandle == 0) {
        FClientWidth = Value;
        return;
    }
    platform::Current().SetClientSize(FHandle, {Value, ClientHeight()});
}

void TForm::SetClientHeight(int Value) {
    if (Loading() || FHandle == 0) {
        FClientHeight = Value;
        return;
    }
    platform::Current().SetClientSize(FHandle, {ClientWidth(), Value});
}

void TForm::Show() {
    ShowAs(WindowState == wsMaximized ? platform::ShowCommand::Maximized
                                      : platform::ShowCommand::Normal);
}

void TForm::ShowAs(platform::ShowCommand Command) {
    Handle();
    if (!FPlaced) {
        // Placement happens once, so a form that is hidden and shown again is not moved back to
        // the centre.
        FPlaced = true;
        PlaceOnScreen();
    }
    // Minimized counts as visible here; only the Hide command clears the flag.
    Visible = Command != platform::ShowCommand::Hide;
    platform::Current().ShowWindow(FHandle, Command);
}

// Centred on the screen by the window's outer size, never off its top-left.
void TForm::PlaceOnScreen() {
    if (Position != poScreenCenter) {
        return;
    }
    const platform::Size outer = platform::Current().GetWindowSize(FHandle);
    // On a 1024-wide screen a 400-wide window gets Left = 312; a 1200-wide one would get -88,
    // which is raised to 0.
    Left = std::max(0, (Screen->Width() - outer.Width) / 2);
    Top = std::max(0, (Screen->Height() - outer.Height) / 2);
    platform::Current().SetWindowPosition(FHandle, {Left, Top});
}

void TForm::Hide() {
    if (FHandle != 0 && Visible) {
        platform::Current().ShowWindow(FHandle, platform::ShowCommand::Hide);
    }
    Visible = false;
}

// The main form ends the application instead of hiding.
void TForm::Close() {
    // FMainForm is set only after the first form's constructor has returned, so a Close during
    // that construction merely hides the form.
    if (Application->MainForm() == this) {
        Application->Terminate();
    } else {
        Hide();
    }
}

void TForm::Resize() {
    if (!Loading() && OnResize) {
        OnResize(this);
    }
}

TSize TForm::MeasureText(const TFont& AFont, const std::string& Text) {
    // Font points at the canvas's own font, so these assignments copy contents. The saved copy
    // puts back the font that the form draws with.
    const TFont saved = *FCanvas.Font;
    *FCanvas.Font = AFont;
    const TSize size = FCanvas.TextExtent(Text);
    *FCanvas.Font = saved;
    return size;
}

// A repaint shows the window's colour and its graphic controls; the clock
// face is not among them and returns with the next tick.
void TForm::PaintWindow(platform::DeviceContext& DC) {
    // A local canvas borrows the repaint's context, which leaves FCanvas with its own context and
    // its own pen, brush and font.
    TCanvas canvas;
    canvas.SetHandle(&DC);
    canvas.Brush->Color = Color;
    canvas.FillRect({0, 0, ClientWidth(), ClientHeight()});
    for (TControl* control : Controls()) {
        if (control->Visible) {
            control->Paint(canvas);
        }
    }
}

void TForm::HandleException() { Application->HandleException(this); }

// The canvas holds copies of the form's colour and font, so code that changes either must call
// this before drawing or measuring. The solid brush makes text opaque on the form's colour.
void TForm::SyncCanvas() {
    FCanvas.Brush->Color = Color;
    FCanvas.Brush->Style = bsSolid;
    *FCanvas.Font = Font;
}

void TForm::ReadProperty(const std::string& Name, const TPropertyValue& Value) {
    const auto integer = [&] { return static_cast<int>(Value.AsInteger()); };
    if (Name == "ClientWidth") {
        SetClientWidth(integer());
    } else if (Name == "ClientHeight") {
        SetClientHeight(integer());
    } else if (Name == "BorderIcons") {
        // The stored set replaces the default instead of adding to it: biSystemMenu with
        // biMinimize gives 1 | 2 = 3, and an empty set leaves no icons.
        BorderIcons = 0;
        for (const std::string& icon : Value.AsSet()) {
            BorderIcons |= BorderIconNamed(icon);
        }
    } else if (Name == "BorderStyle") {
        BorderStyle = ValueNamed(Value.AsIdent(), kBorderStyles);
    } else if (Name == "FormStyle") {
        FormStyle = ValueNamed(Value.AsIdent(), kFormStyles);
    } else if (Name == "Position") {
        Position = ValueNamed(Value.AsIdent(), kPositions);
    } else if (Name == "OnResize") {
        OnResize = Value.AsMethod();
    } else if (Name == "PixelsPerInch") {
        // Kept apart from PixelsPerInch, which ScaleToScreen sets to the screen's own resolution
        // after comparing the two.
        FStoredPixelsPerInch = integer();
    } else if (Name == "TextHeight") {
        FTextHeight = integer();
    } else if (Name == "Scaled") {
        Scaled = Value.AsBoolean();
    } else if (Name == "OldCreateOrder") {
        OldCreateOrder = Value.AsBoolean();
    } else {
        // The inherited properties may include the colour or the font, so the canvas is brought up
        // to date after each of them.
        TControl::ReadProperty(Name, Value);
        SyncCanvas();
    }
}

void TForm::ReadForm(std::string_view ClassName, const TPublishedTable& Table) {
    BeginLoading();
    std::string resource(ClassName);
    std::transform(resource.begin(), resource.end(), resource.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::optional<std::string_view> text = platform::Current().FindResourceBytes(resource);
    if (!text) {
        throw EResNotFound("Resource " + std::string(ClassName) + " not found");
    }
    TFormReader::Read(*this, TFormReader::Parse(*text), Table);
    // The order matters: scaling settles the client size, applying it resizes the window, and only
    // then does Loaded end the loading, so OnResize stays silent throughout.
    ScaleToScreen();
    ApplyClientSize();
    Loaded();
    for (int i = 0; i < ComponentCount(); ++i) {
        Components(i)->Loaded();
    }
    // Measuring the text obtained a context outside message handling, where no TFormWindow call
    // would free it afterwards.
    FreeDeviceContexts();
}

// The layout was made at the stored resolution with the stored text height;
// a different measured height rescales the controls and the client size.
// A text that measures nothing (the backend found no font) leaves the
// layout as it was made.
void TForm::ScaleToScreen() {
    const int ppi = Screen->PixelsPerInch();
    if (Scaled && FStoredPixelsPerInch != 0 && ppi != FStoredPixelsPerInch) {
        // A font height of -12 stored at 96 pixels per inch becomes -15 at 120. The canvas must
        // have the new font before the measurement below.
        Font.Height = MulDiv(Font.Height, ppi, FStoredPixelsPerInch);
        SyncCanvas();
    }
    PixelsPerInch = ppi;
    Handle();
    const int measured = FCanvas.TextHeight("0");
    if (!Scaled || FTextHeight == 0 || measured == 0 || measured == FTextHeight) {
        return;
    }
    for (TControl* control : Controls()) {
        control->ChangeScale(measured, FTextHeight);
    }
    // With a stored text height of 13 and a measured one of 16, a client width of 325 becomes 400.
    // A size that was never stored stays 0, and ApplyClientSize skips it.
    FClientWidth = MulDiv(FClientWidth, measured, FTextHeight);
    FClientHeight = MulDiv(FClientHeight, measured, FTextHeight);
}

// Width first, then height; the notifications this causes find the form
// still loading and do not reach OnResize.
void TForm::ApplyClientSize() {
    const platform::Size current = platform::Current().GetClientSize(FHandle);
    if (FClientWidth > 0) {
        platform::Current().SetClientSize(FHandle, {FClientWidth, current.Height});
    }
    if (FClientHeight > 0) {
        // Passes the width the window has now, not the one requested, so this step changes the
        // height alone.
        platform::Current().SetClientSize(FHandle, {ClientWidth(), FClientHeight});
    }
}

void TForm::Loaded() {
    TWinControl::Loaded();
    SyncCanvas();
}

// --- TApplication ---

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), FTitle(TitleFromExecutable(platform::Current().GetExecutablePath())),
      FHandle(platform::Current().CreateApplicationWindow(FTitle)) {
    LoadIcon();
}

// Forms owned by the application go with it, hidden first.
TApplication::~TApplication() {
    // Hide leaves the form list alone, whereas destroying a form erases it from the list; that is
    // why destruction waits until this loop is over. The application window goes last because the
    // form windows name it as their owner.
    for (TForm* form : Screen->FForms) {
        form->Hide();
    }
    DestroyComponents();
    platform::Current().DestroyWindow(FHandle);
}

void TApplication::LoadIcon() {
    const std::optional<std::string_view> art = platform::Current().FindResourceBytes("MAINICON");
    // A program without the icon resource simply keeps the platform's icon, but malformed art
    // raises EReadError out of the constructor.
    if (art) {
        platform::Current().SetApplicationIcon(DecodeIconArt(*art));
    }
}

void TApplication::SetTitle(const std::string& Title) { FTitle = Title.substr(0, 255); }

void TApplication::Run() {
    if (FMainForm != nullptr) {
        switch (platform::Current().GetStartupShowCommand()) {
        case platform::startup::ShowMaximized:
            FMainForm->WindowState = wsMaximized;
            FMainForm->Show();
            break;
        case platform::startup::ShowMinNoActive:
            // Show can only choose between normal and maximized, so a minimized start calls ShowAs
            // directly.
            FMainForm->ShowAs(platform::ShowCommand::Minimized);
            break;
        default:
            FMainForm->Show();
            break;
        }
    }
    while (!FTerminated) {
        HandleMessage();
    }
}

// Only posts the message: the calling handler finishes normally, and FTerminated turns true when
// ProcessMessage takes the quit message.
void TApplication::Terminate() { platform::Current().PostQuitMessage(0); }

bool TApplication::ProcessMessage() {
    platform::Message message;
    if (!platform::Current().TakeMessage(message)) {
        return false;
    }
    if (message.Kind == platform::MessageKind::Quit) {
        FTerminated = true;
        FExitCode = static_cast<int>(message.Param);
        return true;
    }
    // A failing handler is reported here and the message still counts as processed, so the loop
    // carries on with the next one.
    CatchAndReport(this, [&] { platform::Current().DispatchToHandler(message); });
    return true;
}

void TApplication::HandleMessage() {
    // Waits only when the queue was empty. A quit message counts as processed, so Run sees
    // FTerminated without blocking first.
    if (!ProcessMessage()) {
        platform::Current().WaitMessage();
    }
}

void TApplication::HandleException(TObject*) {
    try {
        // Raises the current exception again to sort it by type; with none active, this would end
        // the program. The clauses are tried in order, so EAbort has to stay ahead of the broader
        // ones.
        throw;
    } catch (const EAbort&) {
        // Dropped by design: an abort is a silent way out.
    } catch (const Exception& e) {
        ShowException(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: unexpected failure: %s\n",
                     platform::EscapeControls(FTitle).c_str(),
                     platform::EscapeControls(e.what()).c_str());
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", platform::EscapeControls(FTitle).c_str());
    }
}

void TApplication::ShowException(const Exception& E) {
    platform::Current().ShowMessageBox(FHandle, WithFullStop(E.Message()), FTitle,
                                       platform::messagebox::Ok | platform::messagebox::IconError);
}

std::string TitleFromExecutable(std::string_view Path) {
    const std::size_t slash = Path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? Path : Path.substr(slash + 1);
    // Without a "." find returns npos and the whole name is kept. "/opt/CLOCK.EXE" gives "Clock";
    // a name that starts with "." gives an empty title.
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    }
    return title;
}

// In UTF-8 every byte of a multi-byte character is above ".", so the last
// byte decides as the last whole character would.
std::string WithFullStop(std::string_view Message) {
    std::string text(Message);
    // "Not found" gains a full stop, while "Stop!" and "(none)" do not, because "!" and ")" have
    // codes below that of ".". The cast keeps bytes above 127 from comparing as negative.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}
