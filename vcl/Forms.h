#pragma once

// Forms, the screen object and the application object.

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "vcl/Controls.h"
#include "vcl/Exceptions.h"
#include "vcl/FormWindow.h"
#include "vcl/SysUtils.h"

class TPublishedTable;
class TForm;

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);

    // Logical pixels per inch, vertical, as the screen reported it at start.
    int PixelsPerInch() const { return FPixelsPerInch; }
    int Width() const;
    int Height() const;

private:
    friend class TForm;
    friend class TApplication;
    int FPixelsPerInch = 96;
    std::vector<TForm*> FForms;
};

class TForm : public TWinControl, private TFormWindow::TReceiver {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TFormBorderStyle BorderStyle = bsSizeable;
    TFormStyle FormStyle = fsNormal;
    TPosition Position = poDesigned;
    TWindowState WindowState = wsNormal;
    bool Scaled = true;
    bool OldCreateOrder = false;
    int PixelsPerInch = 96;
    TNotifyEvent OnResize;

    TCanvas* Canvas() { return &FCanvas; }
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);

    platform::WindowHandle Handle() override;
    bool HandleAllocated() const override { return FHandle != 0; }

    void Show();
    // The first showing: places the window (Position) and shows it so.
    void ShowAs(platform::ShowCommand Command);
    void Hide();
    void Close() override;

    // Width and cell height of Text in Font, measured on this window.
    TSize MeasureText(const TFont& AFont, const std::string& Text);

    void ReadProperty(const std::string& Name, const TPropertyValue& Value) override;
    void Loaded() override;

protected:
    // Reads the resource named after ClassName in capitals, scales, applies
    // the held-back client size and completes the loading.
    void ReadForm(std::string_view ClassName, const TPublishedTable& Table);
    void Resize() override;

private:
    void CreateHandle();
    void ScaleToScreen();
    void ApplyClientSize();
    void SyncCanvas();
    void PlaceOnScreen();
    void PaintWindow(platform::DeviceContext& DC) override;
    void HandleException() override;
    void FreeDeviceContexts() override { FCanvas.FreeHandle(); }

    TFormWindow FWindow{*this};
    TControlCanvas FCanvas{*this};
    platform::WindowHandle FHandle = 0;
    int FClientWidth = 0;
    int FClientHeight = 0;
    int FStoredPixelsPerInch = 0;
    int FTextHeight = 0;
    bool FPlaced = false;
};

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Runs the optional initialisation hook; this program installs none.
    void Initialize() {}

    // Stores the new instance in Reference before its constructor runs, and
    // null again when the constructor fails. The first form becomes the
    // main form.
    template <class T> void CreateForm(T*& Reference);

    // Shows the main form as the start-up show command asks and handles
    // messages until the application is terminated.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // The code that the quit message carried: 0 after the main form closed.
    int ExitCode() const { return FExitCode; }
    // Takes one message if there is one; false when the queue was empty.
    bool ProcessMessage();
    void HandleMessage();

    // Must be called from a catch handler: drops an EAbort, shows any other
    // Exception, and reports anything else on standard error.
    void HandleException(TObject* Sender);
    void ShowException(const Exception& E);

    TForm* MainForm() const { return FMainForm; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Title);
    platform::WindowHandle Handle() const { return FHandle; }

private:
    void LoadIcon();

    TForm* FMainForm = nullptr;
    std::string FTitle;
    platform::WindowHandle FHandle = 0;
    bool FTerminated = false;
    int FExitCode = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

// Runs Action and hands what it raises to Application->HandleException: a
// handler that the backend calls lets no exception escape into it.
template <class TAction> void CatchAndReport(TObject* Sender, const TAction& Action) {
    CatchAll(Action, [Sender] { Application->HandleException(Sender); });
}

// The executable's base name: no folder, nothing from the first "." on,
// the first character kept and the rest in lower case.
std::string TitleFromExecutable(std::string_view Path);

// A message gains a "." unless it is empty or its last character has a code
// of "." or below.
std::string WithFullStop(std::string_view Message);

template <class T> void TApplication::CreateForm(T*& Reference) {
    void* memory = ::operator new(sizeof(T));
    std::memset(memory, 0, sizeof(T));
    Reference = static_cast<T*>(memory);
    T* instance = nullptr;
    try {
        instance = new (memory) T(this);
    } catch (...) {
        Reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    if (FMainForm == nullptr) {
        instance->Handle();
        FMainForm = instance;
    }
}
