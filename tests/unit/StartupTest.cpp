/*
 * Runs the program's start, message loop and end against the null backend, whose hooks and
 * switches force each outcome: a close, a quit, a refused timer, a missing resource or a thrown
 * exception. The tests then compare exit codes, recorded message boxes, standard error and what is
 * left in Form1. Some call WinMain whole; others create the form themselves and provoke single
 * messages. Two table tests cover the text helpers for messages and titles.
 */
#include <stdexcept>

#include "NullFixture.h"
#include "app/WinMain.h"
#include "window/Unit1.h"

namespace {

class StartupTest : public NullTest {
protected:
    void SetUp() override { StartRuntime(); }
    // Form1 is cleared by hand so that the next test's comparison with nullptr does not see this
    // one's window.
    void TearDown() override {
        Runtime.reset();
        Form1 = nullptr;
    }

    void ExpectOneBox(const std::string& text) {
        // Leaves this helper before the first box is read from an empty list; the calling test
        // still goes on.
        ASSERT_EQ(Null.MessageBoxes.size(), 1u);
        EXPECT_EQ(Null.MessageBoxes[0].Text, text);
        EXPECT_EQ(Null.MessageBoxes[0].Caption, "clock");
        EXPECT_EQ(Null.MessageBoxes[0].Flags, 16u);
        EXPECT_EQ(Null.MessageBoxes[0].Owner, Application->Handle());
    }

    // The clock window, if it was ever created: it is never shown.
    void ExpectNoWindowShown() {
        for (platform::WindowHandle handle : Null.Windows()) {
            EXPECT_TRUE(Null.Window(handle).Shows.empty());
        }
    }
};

TEST_F(StartupTest, CloseEndsWithExitCodeZeroAndNoBox) {
    // WinMain returns only after its loop has ended, so the close has to be posted from within the
    // run, once Form1 is set.
    Null.OnWait = [&] {
        if (Form1 != nullptr) {
            Null.Post(platform::MessageKind::Close, Form1->Handle());
        }
    };
    EXPECT_EQ(WinMain(), 0);
    EXPECT_TRUE(Null.MessageBoxes.empty());
    EXPECT_NE(Form1, nullptr) << "Form1 keeps the window to the end";
}

// The backend ends the run itself when the window is taken away (destroyed
// by another program); its exit code becomes the program's.
TEST_F(StartupTest, QuitFromTheBackendGivesItsExitCode) {
    Null.OnWait = [&] { Null.PostQuitMessage(1); };
    EXPECT_EQ(WinMain(), 1);
    EXPECT_TRUE(Null.MessageBoxes.empty());
}

TEST_F(StartupTest, RefusedTimerFailsTheStartWithOneBox) {
    Null.RefuseTimers = true;
    EXPECT_EQ(WinMain(), 1);
    ExpectOneBox("Error reading Timer1->OnTimer: Not enough timers available.");
    EXPECT_EQ(Form1, nullptr);
    ExpectNoWindowShown();
    EXPECT_EQ(Application->ComponentCount(), 0) << "the partly built window is gone";
}

TEST_F(StartupTest, MissingFormResource) {
    Null.ResourceOverrides["TFORM1"] = std::nullopt;
    EXPECT_EQ(WinMain(), 1);
    ExpectOneBox("Resource TForm1 not found.");
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(StartupTest, FailureThatIsNotAnExceptionGivesAnEmptyBox) {
    Null.Measure = [](const platform::FontDesc&, std::string_view) -> platform::Size {
        throw std::runtime_error("not one of ours");
    };
    EXPECT_EQ(WinMain(), 1);
    ExpectOneBox("");
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(StartupTest, AbortInALoopMessageIsDropped) {
    Application->CreateForm(Form1);
    Form1->OnResize = [](TObject*) { throw EAbort("quiet"); };
    Null.SetClientSize(Form1->Handle(), {150, 150});
    Form1->OnResize = [](TObject*) { throw EConvertError("loud"); };
    // The single box checked below covers both resizes: had EAbort shown one, there would be two.
    Null.SetClientSize(Form1->Handle(), {160, 150});
    ExpectOneBox("loud.");
}

// What escapes from outside the program's own exceptions goes to standard
// error in one line, under the program's name, both escaped: a file name
// and an exception's text may hold anything.
TEST_F(StartupTest, ForeignFailureInALoopMessageIsOneEscapedLine) {
    // SetUp has already started a runtime, so it is dropped and started again for the new path to
    // count.
    Runtime.reset();
    Null.ExecutablePath = "/tmp/clock\x1b[2J";
    StartRuntime();
    Application->CreateForm(Form1);
    Form1->OnResize = [](TObject*) { throw std::runtime_error("line\nnext\r"); };
    ::testing::internal::CaptureStderr();
    Null.SetClientSize(Form1->Handle(), {150, 150});
    // The final "j" is lower case because the title lowers what follows its first letter. Only the
    // closing newline is a real one.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "clock\\x1b[2j: unexpected failure: line\\nnext\\r\n");
    EXPECT_TRUE(Null.MessageBoxes.empty());
}

TEST(FullStop, AppendsAfterAnythingAboveTheFullStop) {
    struct Row {
        const char* Message;
        const char* Shown;
    };
    // The last byte decides: 'e', '2' and 0xA9 lie above '.' and get a full stop, while ' ', '!',
    // ')', ',' and '-' lie below it. 0xA9 must compare as unsigned, since a signed char would make
    // it negative.
    for (const Row& row :
         {Row{"Not enough timers available", "Not enough timers available."}, Row{"Done.", "Done."},
          Row{"", ""}, Row{"Trailing ", "Trailing "}, Row{"Wow!", "Wow!"},
          Row{"(see above)", "(see above)"}, Row{"Version 2", "Version 2."}, Row{"a/b", "a/b."},
          Row{"list,", "list,"}, Row{"range-", "range-"}, Row{"caf\xC3\xA9", "caf\xC3\xA9."}}) {
        EXPECT_EQ(WithFullStop(row.Message), row.Shown) << row.Message;
    }
}

TEST(Title, ExecutableBaseName) {
    struct Row {
        const char* Path;
        const char* Title;
    };
    // The title is the base name up to its first dot, with the first letter kept and the rest
    // lowered: "MY.CLOCK.EXE" gives "My". Dots in directories do not count.
    for (const Row& row : {Row{"/usr/bin/clock", "clock"}, Row{"C:\\Apps\\MY.CLOCK.EXE", "My"},
                           Row{"Clock.exe", "Clock"}, Row{"/opt/CLOCK", "Clock"},
                           Row{"./build/x.y/clock", "clock"}, Row{"", ""}}) {
        EXPECT_EQ(TitleFromExecutable(row.Path), row.Title) << row.Path;
    }
}

} // namespace
