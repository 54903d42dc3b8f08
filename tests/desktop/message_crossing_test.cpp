// Which messages cross to another process, and how, by the message and the
// class of the window it is for.
#include "desktop/message_crossing.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

namespace layer::desktop {
namespace {

constexpr const char* kProgramsClass = "";  // a class the program registered
constexpr UINT kRegistered = 0xC001;

struct CrossingCase {
  UINT msg;
  const char* builtInClass;
  Crossing expected;
};

const CrossingCase kCases[] = {
    {WM_SETTEXT, kProgramsClass, Crossing::TextIn},
    {EM_REPLACESEL, "Edit", Crossing::TextIn},
    {WM_GETTEXT, "Static", Crossing::TextOut},
    {EM_GETSEL, "Edit", Crossing::Refused},  // two pointers to DWORD
    {WM_NOTIFY, kProgramsClass, Crossing::Refused},
    {WM_SETFONT, "Button", Crossing::Refused},
    {BM_CLICK, "Button", Crossing::Plain},
    {WM_COMMAND, "#32770", Crossing::Plain},
    {TTM_ADDTOOLA, TOOLTIPS_CLASSA, Crossing::Refused},
    {TTM_DELTOOLA, "TOOLTIPS_CLASS32", Crossing::Refused},  // class names ignore case
    {TTM_RELAYEVENT, TOOLTIPS_CLASSA, Crossing::Refused},
    {TTM_GETTOOLCOUNT, TOOLTIPS_CLASSA, Crossing::Plain},
    {TTM_SETDELAYTIME, TOOLTIPS_CLASSA, Crossing::Plain},
    {WM_USER + 5, kProgramsClass, Crossing::Plain},
    {WM_USER + 5, "#32770", Crossing::Plain},  // a dialog's private messages are the program's
    {WM_USER + 5, "Button", Crossing::Refused},
    {WM_USER + 5, "Edit", Crossing::Refused},
    {WM_APP + 1, "Button", Crossing::Plain},
    {kRegistered, TOOLTIPS_CLASSA, Crossing::Plain},
};

TEST(MessageCrossingTest, TheReceiverDecidesByTheWindowsClass) {
  for (const CrossingCase& c : kCases) {
    EXPECT_EQ(classifyForClass(c.msg, c.builtInClass), c.expected) << c.msg << " to " << c.builtInClass;
  }
}

TEST(MessageCrossingTest, TheSenderRefusesOnlyWhatIsAPointerWhateverTheClass) {
  EXPECT_EQ(classifyMessage(TTM_ADDTOOLA), Crossing::Plain) << "the receiver knows the class, the sender does not";
  EXPECT_EQ(classifyMessage(EM_GETSEL), Crossing::Refused);
  EXPECT_EQ(classifyMessage(EM_REPLACESEL), Crossing::TextIn);
}

}  // namespace
}  // namespace layer::desktop
