/*
 * Feeds small form texts to the form reader through a resource override and checks what it builds
 * or which error it raises. Read stores the text and has Application create a TTestForm, whose
 * constructor registers the standard classes and then reads the form, binding fields and handlers
 * by name through the published table. ReadError does the same for texts that must fail and
 * returns the message. The runtime has to be started before each test, since both go through
 * Application.
 */
#include "NullFixture.h"
#include "vcl/ClassRegistry.h"
#include "vcl/ExtCtrls.h"
#include "vcl/PropertyValue.h"
#include "vcl/PublishedTable.h"
#include "vcl/StdCtrls.h"

namespace {

// A small form of the tests' own, bound through its published table.
class TTestForm : public TForm {
public:
    // The null initialisers run before the constructor's body, so they cannot wipe out what
    // ReadForm binds there.
    TLabel* Caption1 = nullptr;
    TTimer* Ticker = nullptr;
    int Ticks = 0;
    void TickerTimer(TObject*) { ++Ticks; }

    explicit TTestForm(TComponent* Owner) : TForm(Owner) {
        // Registration comes before the read, because the reader looks up each object's class by
        // name and raises an error for one it does not find.
        RegisterStdCtrls();
        RegisterExtCtrls();
        ReadForm("TTestForm", Published());
    }

    static const TPublishedTable& Published() {
        // Ties the names used in the form text to members of this class: an object called Ticker
        // fills the field Ticker, and OnTimer = TickerTimer finds the method. Built once, on the
        // first call.
        static const TPublishedTable table{
            "TTestForm",
            {PublishedField<&TTestForm::Caption1>("Caption1"),
             PublishedField<&TTestForm::Ticker>("Ticker")},
            {PublishedMethod<&TTestForm::TickerTimer>("TickerTimer")}};
        return table;
    }
};

// A component class of the tests' own, which no unit of the program knows.
class TTestThing : public TComponent {
public:
    using TComponent::TComponent;
    std::string Text;

    void ReadProperty(const std::string& Name, const TPropertyValue& Value) override {
        if (Name == "Text") {
            Text = Value.AsString();
        } else {
            // Names this class does not handle are left to the base class.
            TComponent::ReadProperty(Name, Value);
        }
    }
};

class FormReaderTest : public NullTest {
protected:
    void SetUp() override { StartRuntime(); }

    TTestForm* Read(const std::string& text) {
        // The key is the class name given to ReadForm in capitals. The text must be in place
        // before CreateForm, because the form reads it inside its own constructor.
        Null.ResourceOverrides["TTESTFORM"] = text;
        Application->CreateForm(Form);
        return Form;
    }

    std::string ReadError(const std::string& text) {
        try {
            Read(text);
        } catch (const EReadError& e) {
            // A constructor that throws must not leave the caller's pointer set to a half-built
            // form.
            EXPECT_EQ(Form, nullptr);
            return e.Message();
        }
        // Not FAIL(), which returns without a value and so compiles only in a void function.
        ADD_FAILURE() << "read without an error";
        return {};
    }

    TTestForm* Form = nullptr;
};

TEST_F(FormReaderTest, BindsFieldsAndHandlersByName) {
    // The doubled quote in the caption stands for a single one, so the text reads as It's here.
    TTestForm* form = Read(R"(object TestForm: TTestForm
  Caption = 'It''s here'
  Color = clNavy
  ClientWidth = 50
  ClientHeight = 40
  object Caption1: TLabel
    Left = 3
    Caption = 'hi'
  end
  object Ticker: TTimer
    Interval = 250
    OnTimer = TickerTimer
  end
end
)");
    EXPECT_EQ(form->Name(), "TestForm");
    EXPECT_EQ(form->Caption, "It's here");
    EXPECT_EQ(form->Color, clNavy);
    EXPECT_EQ(form->ClientWidth(), 50);
    ASSERT_NE(form->Caption1, nullptr);
    EXPECT_EQ(form->Caption1->Name(), "Caption1");
    EXPECT_EQ(form->Caption1->Color, clNavy) << "the label follows its parent's colour";
    ASSERT_NE(form->Ticker, nullptr);
    EXPECT_EQ(form->FindComponent("Ticker"), form->Ticker);
    EXPECT_EQ(form->Ticker->Interval(), 250u);
    Null.ElapseTimers();
    Null.DispatchAll();
    // One elapsed interval gives exactly one call, and the count rises on this very form, so the
    // handler was bound to the instance and not just found by name.
    EXPECT_EQ(form->Ticks, 1);
}

TEST_F(FormReaderTest, ErrorsNameTheComponentAndProperty) {
    struct Row {
        const char* Text;
        const char* Message;
    };
    for (const Row& row : {
             Row{"object F: TTestForm\n Bogus = 1\nend",
                 "Error reading F->Bogus: Property Bogus does not exist"},
             Row{"object F: TTestForm\n ClientWidth = 'wide'\nend",
                 "Error reading F->ClientWidth: Invalid property value"},
             Row{"object F: TTestForm\n object Ticker: TTimer\n  OnTimer = Missing\n end\nend",
                 "Error reading Ticker->OnTimer: Invalid property value: no method Missing"},
             Row{"object F: TTestForm\n Font.Style = [fsWobbly]\nend",
                 "Error reading F->Font.Style: Invalid font style fsWobbly"},
             Row{"object F: TTestForm\n Color = clPlaid\nend",
                 "Error reading F->Color: Invalid property value"},
             Row{"object F: TTestForm\n object X: TButton\n end\nend", "Class TButton not found"},
             Row{"object F: TOther\nend", "Invalid form resource: TOther is not TTestForm"},
             Row{"object F: TTestForm\n Caption = 'open\nend",
                 "Invalid form resource, line 2: unterminated string"},
             Row{"object F: TTestForm\n Left = 1\n",
                 "Invalid form resource, line 3: identifier expected"},
             Row{"object F: TTestForm\nend\nend",
                 "Invalid form resource, line 3: text after the last end"},
         }) {
        EXPECT_EQ(ReadError(row.Text), row.Message) << row.Text;
    }
}

// The reader knows no class of its own: a class is read once it is
// registered, and until then the error names it.
TEST_F(FormReaderTest, ReadsAnyClassOnceRegistered) {
    const std::string text =
        "object F: TTestForm\n object Thing1: TTestThing\n  Text = 'made'\n end\nend";
    EXPECT_EQ(ReadError(text), "Class TTestThing not found");
    RegisterClass<TTestThing>("TTestThing");
    TTestForm* form = Read(text);
    // The published table has no field for Thing1, so the component is reached by its name; the
    // cast gives null if it is of another class.
    auto* thing = dynamic_cast<TTestThing*>(form->FindComponent("Thing1"));
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->Owner(), form);
    EXPECT_EQ(thing->Text, "made");
}

TEST_F(FormReaderTest, FieldOfTheWrongClassIsRefused) {
    // TLabel is a registered class, so the read gets past the class lookup and fails on the field,
    // which is a TTimer pointer.
    EXPECT_EQ(ReadError("object F: TTestForm\n object Ticker: TLabel\n end\nend"),
              "Invalid class for field Ticker");
}

TEST_F(FormReaderTest, FailedReadDestroysWhatItBuilt) {
    // The unknown property comes last on purpose: by then a label and a timer with an interval and
    // a handler exist and must all be undone. ReadError also checks that the form pointer stays
    // null.
    ReadError("object F: TTestForm\n object Caption1: TLabel\n end\n object T: TTimer\n  "
              "Interval = 5\n  OnTimer = TickerTimer\n  Bogus = 1\n end\nend");
    EXPECT_EQ(Application->ComponentCount(), 0);
    EXPECT_TRUE(Null.Timers.empty());
    for (platform::WindowHandle handle : Null.Windows()) {
        const auto& window = Null.Window(handle);
        // The application's own window does not belong to the form and may outlive the failed
        // read.
        EXPECT_TRUE(window.Destroyed || window.IsApplicationWindow);
    }
}

} // namespace
