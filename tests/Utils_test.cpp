/*
 * Checks the settings helpers (text, integers, binary blocks and window placement records) through
 * a registry whose contents live in a temporary file. StoreRaw and LoadRaw go to the registry
 * functions directly, so a test can plant malformed values before a helper reads them and inspect
 * the exact bytes a helper wrote. RecordBytes builds the 20-byte placement record that the save
 * and restore tests compare against. The window tests begin from one known frame, usually through
 * Place, so a changed coordinate can be traced to the stored record. EventProbe shows whether a
 * restore ran the event queue and what state the window had then.
 */
#include "Utils.h"

#include <sys/stat.h>
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Registry.h"
#include "TempSettingsFile.h"

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

namespace {

const std::string kKey = "Software\\Brannoc\\Keylark";

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Builds the stored form of a record by copying its memory, so field order and padding are part of
// what is compared. The order is top before left: RecordBytes(0, 50, 100, 300, 200) describes a
// frame at x 100, y 50. The padding must hold three bytes, since indexes 0 to 2 are read
// unchecked.
Bytes RecordBytes(std::uint8_t state, std::int32_t top, std::int32_t left, std::int32_t width,
                  std::int32_t height, Bytes padding = {0, 0, 0}) {
  TWindowPosRec record{state, {padding[0], padding[1], padding[2]}, top, left, width, height};
  Bytes bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// Counts posted events, noting the window's state when each one is handled.
class EventProbe : public QObject {
 public:
  explicit EventProbe(QWidget* form) : form_(form) {}
  bool event(QEvent* e) override {
    // Other event types take the normal QObject route, so the count reflects just the events a
    // test posted itself.
    if (e->type() != QEvent::User) return QObject::event(e);
    statesSeen.push_back(form_->windowState());
    return true;
  }
  std::vector<Qt::WindowStates> statesSeen;

 private:
  QWidget* form_;
};

class UtilsTest : public ::testing::Test {
 protected:
  // Writes the bytes exactly as given, with no terminator added and no size check against the
  // type, which is how the malformed values get in. RegCreateKeyExA opens the key if it exists and
  // creates it otherwise. A failed ASSERT leaves this helper but not the calling test.
  static void StoreRaw(const std::string& name, DWORD type, const Bytes& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExA(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
        ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Returns an empty vector for a missing key, a missing value and a value of zero bytes alike.
  // The type is left as the caller set it when the key cannot be opened.
  static Bytes LoadRaw(const std::string& name, DWORD* type = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return {};
    // Values beyond 1024 bytes would make the query fail and read as empty. The longest one read
    // here is 1000 characters plus a zero, 1001 bytes.
    Bytes data(1024);
    DWORD size = static_cast<DWORD>(data.size());
    if (RegQueryValueExA(key, name.c_str(), nullptr, type, data.data(), &size) != ERROR_SUCCESS)
      size = 0;
    data.resize(size);
    RegCloseKey(key);
    return data;
  }

  // A shown top-level window whose outer frame is at (100, 50), 300 x 200, inside the display.
  static void Place(QWidget& form) {
    form.move(100, 50);
    form.show();
    QCoreApplication::processEvents();
    // resize sets the client area, so the frame's share is taken off first: if the frame added 4
    // to the width, the client would get 296 for an outer width of 300. The window has to be shown
    // and its events processed before this, or the frame margins are not yet known.
    form.resize(300 - (form.frameGeometry().width() - form.width()),
                200 - (form.frameGeometry().height() - form.height()));
    QCoreApplication::processEvents();
    ASSERT_EQ(form.frameGeometry(), QRect(100, 50, 300, 200));
  }

  static int ScreenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }

  // Must stay declared before folder_ and hive_, whose initialisers call it; members are
  // initialised in declaration order.
  TempSettingsFile settings_{"keylark-utils"};
  const fs::path folder_ = settings_.Folder();
  const fs::path hive_ = settings_.Path();
};

// The store takes Top, Left, Width and Height from the outer frame; the offscreen platform
// draws a thin frame, so the frame and the client area differ there as on a desktop.
TEST_F(UtilsTest, MovePlacesTheOuterFrame) {
  QWidget form;
  Place(form);
  form.move(123, 45);
  EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(123, 45));
  EXPECT_TRUE(form.frameGeometry().contains(form.geometry()));
  // The frame is checked straight after the move, with no event processing in between that could
  // shift a window lying partly off the display.
  form.move(-20, 45);
  EXPECT_EQ(form.frameGeometry().left(), -20);
}

TEST_F(UtilsTest, FirstStartWithNoKeyGivesTheDefaultsAndLeavesTheWindowAlone) {
  EXPECT_EQ(ReadRegString(kKey, "Call", "MYCALL"), "MYCALL");
  EXPECT_EQ(ReadRegInteger(kKey, "Speed", 20), 20);
  // The 0xAA filling shows that the zeros come from the read itself and that a missing value does
  // not leave the buffer untouched.
  Bytes buffer(20, 0xAA);
  ReadRegBinary(kKey, "WindowPos", buffer.data(), 20);
  EXPECT_EQ(buffer, Bytes(20, 0));

  QWidget form;
  Place(form);
  EventProbe probe(&form);
  // The event stays queued until something runs the event loop. An empty probe after the restore
  // therefore shows that it gave up before dispatching anything.
  QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
  RestoreWindowPos(kKey, "WindowPos", &form, true);
  EXPECT_EQ(form.frameGeometry(), QRect(100, 50, 300, 200));
  EXPECT_TRUE(probe.statesSeen.empty()) << "no message dispatched";
  QCoreApplication::processEvents();
  EXPECT_FALSE(fs::exists(hive_)) << "reading creates nothing";
}

struct StringCase {
  const char* what;
  std::string stored;
  std::string expected;
};

// The limit counts the terminator: 259 characters and a zero make 260 bytes, which still reads
// back. One character more gives the default, not a shortened text, although the write stored it
// in full.
TEST_F(UtilsTest, StringsReadBackUpTo259Characters) {
  const std::vector<StringCase> cases = {
      {"own call", "DL1ABC", "DL1ABC"},
      {"empty, not the default", "", ""},
      {"259 characters", std::string(259, 'x'), std::string(259, 'x')},
      {"260 characters", std::string(260, 'y'), "DEFAULT"},
      {"1000 characters", std::string(1000, 'z'), "DEFAULT"},
  };
  for (const auto& c : cases) {
    WriteRegString(kKey, "Call", c.stored);
    EXPECT_EQ(LoadRaw("Call"), B(c.stored + std::string(1, '\0')))
        << c.what << ": stored with one zero byte";
    EXPECT_EQ(ReadRegString(kKey, "Call", "DEFAULT"), c.expected) << c.what;
  }
}

struct RawCase {
  const char* what;
  DWORD type;
  Bytes data;
  std::string asString;
  std::int32_t asInteger;
};

// The two readers differ in what they accept. The integer reader wants a REG_DWORD of exactly four
// bytes. The string reader takes REG_SZ up to its first zero, and also a REG_DWORD of at least
// four bytes, printed as a signed number from the first four. The bytes BC 02 00 00 are 188 + 2 *
// 256 = 700 for both, while eight bytes beginning with 14 give "20" as text but the default as an
// integer.
TEST_F(UtilsTest, ReadsTakeOnlyTheirTypesAndWholeValues) {
  const std::string d = "DEF";
  // Differs from every stored number below, so a default cannot be mistaken for a successful read.
  const std::int32_t n = -77;  // the integer default
  const std::vector<RawCase> cases = {
      {"dword 700", REG_DWORD, {0xBC, 0x02, 0, 0}, "700", 700},
      {"dword all bits set", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, "-1", -1},
      {"dword lowest", REG_DWORD, {0, 0, 0, 0x80}, "-2147483648", INT_MIN},
      {"dword of two bytes", REG_DWORD, {0x14, 0}, d, n},
      {"dword of eight bytes", REG_DWORD, {0x14, 0, 0, 0, 1, 0, 0, 0}, "20", n},
      {"text 20", REG_SZ, B(std::string("20\0", 3)), "20", n},
      {"text without its zero", REG_SZ, B("AB"), "AB", n},
      {"text with no bytes", REG_SZ, {}, "", n},
      {"text with an inner zero", REG_SZ, B(std::string("A\0B\0", 4)), "A", n},
      {"binary", REG_BINARY, {0x14, 0, 0, 0}, d, n},
      {"expandable text", REG_EXPAND_SZ, B(std::string("x\0", 2)), d, n},
  };
  for (const auto& c : cases) {
    StoreRaw("Value", c.type, c.data);
    EXPECT_EQ(ReadRegString(kKey, "Value", d), c.asString) << c.what;
    EXPECT_EQ(ReadRegInteger(kKey, "Value", n), c.asInteger) << c.what;
  }
}

TEST_F(UtilsTest, IntegersKeepAll32Bits) {
  for (std::int32_t value : {0, 20, -1, INT_MIN, INT_MAX}) {
    WriteRegInteger(kKey, "Spacing", value);
    DWORD type = 0;
    Bytes raw = LoadRaw("Spacing", &type);
    EXPECT_EQ(type, REG_DWORD);
    // The unsigned copy keeps the bit pattern, and its shifts pick out the bytes lowest first:
    // INT_MIN becomes 00 00 00 80, and -1 becomes four times FF.
    const auto bits = static_cast<std::uint32_t>(value);
    EXPECT_EQ(raw, (Bytes{BYTE(bits), BYTE(bits >> 8), BYTE(bits >> 16), BYTE(bits >> 24)}))
        << value;
    EXPECT_EQ(ReadRegInteger(kKey, "Spacing", 5), value);
  }
}

// Integer and string reads give their defaults where the key cannot be written, even though 30 and
// "DL1ABC" are stored and readable. ReadRegBinary still delivers its data, so a window position
// survives in such a setup while the other settings fall back.
TEST_F(UtilsTest, UnderAKeyTheUserMayOnlyReadOnlyTheWindowRecordIsRead) {
  const struct {
    const char* what;
    fs::perms file, folder;
    // clang-format off
  } cases[] = {
      {"read-only file", fs::perms::owner_read, fs::perms::owner_all},
      {"read-only folder", fs::perms::owner_read | fs::perms::owner_write,
       fs::perms::owner_read | fs::perms::owner_exec},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round left the folder or the file without write permission. Full access to the
    // folder has to return first, because deleting a file needs write permission on its folder.
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove(hive_);
    WriteRegInteger(kKey, "Speed", 30);
    WriteRegString(kKey, "Call", "DL1ABC");
    // All three values have to be stored before the permissions are tightened below.
    StoreRaw("WindowPos", REG_BINARY, RecordBytes(0, 10, 20, 300, 200));
    fs::permissions(hive_, c.file);
    fs::permissions(folder_, c.folder);
    const std::string before = [&] {
      std::ifstream in(hive_);
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    }();

    EXPECT_EQ(ReadRegInteger(kKey, "Speed", 20), 20);
    EXPECT_EQ(ReadRegString(kKey, "Call", "MYCALL"), "MYCALL");
    TWindowPosRec record;
    ReadRegBinary(kKey, "WindowPos", &record, sizeof record);
    EXPECT_EQ(record.Top, 10);
    EXPECT_EQ(record.Height, 200);

    WriteRegInteger(kKey, "Speed", 40);
    WriteRegString(kKey, "Call", "X");
    // The whole file is compared, so a change to any value or to the layout would show, not just
    // one to Speed or Call.
    std::ifstream in(hive_);
    std::stringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), before) << "writes change nothing";
  }
}

struct BinaryCase {
  const char* what;
  DWORD type;
  Bytes stored;
  Bytes expected;  // the 20 bytes read back
};

// A stored block shorter than the request fills the start, and the rest becomes zero; a longer one
// gives zeros throughout instead of its first 20 bytes. The value's type plays no part, as the
// REG_SZ case shows.
TEST_F(UtilsTest, BinaryReadsFillFromTheStartOrGiveZeros) {
  // As a record this is state 2, padding 1, 2, 3 and top 10; the fields from left onwards are
  // absent.
  Bytes eight = {2, 1, 2, 3, 10, 0, 0, 0};
  Bytes eightRead = eight;
  eightRead.resize(20, 0);
  const std::vector<BinaryCase> cases = {
      {"whole record", REG_BINARY, RecordBytes(2, 1, 2, 3, 400, {7, 8, 9}),
       RecordBytes(2, 1, 2, 3, 400, {7, 8, 9})},
      {"8 bytes", REG_BINARY, eight, eightRead},
      {"21 bytes", REG_BINARY, Bytes(21, 0x55), Bytes(20, 0)},
      {"any type is taken", REG_SZ, B(std::string("hello\0", 6)),
       [] {
         Bytes b = B(std::string("hello\0", 6));
         b.resize(20, 0);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    StoreRaw("WindowPos", c.type, c.stored);
    Bytes buffer(20, 0xAA);
    ReadRegBinary(kKey, "WindowPos", buffer.data(), 20);
    EXPECT_EQ(buffer, c.expected) << c.what;
  }

  // Only 8 bytes: the height reads as 0, so nothing is restored; more than 20: nothing either.
  for (const Bytes& stored : {eight, Bytes(21, 0x55)}) {
    StoreRaw("WindowPos", REG_BINARY, stored);
    QWidget form;
    Place(form);
    RestoreWindowPos(kKey, "WindowPos", &form, true);
    EXPECT_EQ(form.frameGeometry(), QRect(100, 50, 300, 200));
  }

  const Bytes written = {1, 2, 3};
  WriteRegBinary(kKey, "Block", written.data(), 3);
  DWORD type = 0;
  EXPECT_EQ(LoadRaw("Block", &type), written);
  EXPECT_EQ(type, REG_BINARY);
}

struct RestoreCase {
  const char* what;
  std::uint8_t state;
  std::int32_t top, left, width, height;  // left: INT_MIN stands for the display's width
  bool restoreSize;
  QRect expected;  // from the form at (100, 50) sized 300 x 200
};

// A record counts only if its height is above 40. Then the top is applied, while the left is
// applied only below the display's width: with the left equal to that width, the form keeps x 100
// but moves to y 10. Width and height are used just when restoreSize is set, and each is judged on
// its own, so width 40 leaves 300 in place while height 300 takes effect.
TEST_F(UtilsTest, RestorePlacesTheWindowAsStored) {
  const std::vector<RestoreCase> cases = {
      {"height 40 counts as no record", 0, 10, 20, 500, 40, true, QRect(100, 50, 300, 200)},
      {"height 41 restores the place", 0, 10, 20, 500, 41, false, QRect(20, 10, 300, 200)},
      {"left at the display's width stays", 0, 10, INT_MIN, 500, 300, false,
       QRect(100, 10, 300, 200)},
      {"a negative left is applied", 0, 10, -20, 500, 300, false, QRect(-20, 10, 300, 200)},
      {"size restored", 0, 10, 20, 500, 300, true, QRect(20, 10, 500, 300)},
      {"width 40 stays, height applied", 0, 10, 20, 40, 300, true, QRect(20, 10, 300, 300)},
      {"size not asked for", 0, 10, 20, 500, 300, false, QRect(20, 10, 300, 200)},
      {"stored minimised: placed, not minimised", 1, 10, 20, 500, 300, false,
       QRect(20, 10, 300, 200)},
  };
  for (bool shown : {false, true}) {
    for (const auto& c : cases) {
      // The offscreen platform nudges a shown window's frame back towards the display once
      // events run, so a negative left is checked on a window not yet shown (as at start-up).
      if (shown && c.left < 0) continue;
      // The display's width is known only at run time, so the table holds a marker that is
      // replaced here, before the record is built.
      const std::int32_t left = c.left == INT_MIN ? ScreenWidth() : c.left;
      StoreRaw("WindowPos", REG_BINARY, RecordBytes(c.state, c.top, left, c.width, c.height));
      QWidget form;
      if (shown) {
        Place(form);
      } else {
        // A window not yet shown has no frame around it, so the plain client size already gives
        // the outer 300 x 200.
        form.move(100, 50);
        form.resize(300, 200);
      }
      RestoreWindowPos(kKey, "WindowPos", &form, c.restoreSize);
      EXPECT_EQ(form.frameGeometry(), c.expected)
          << c.what << (shown ? " (shown)" : " (not yet shown)");
      EXPECT_EQ(form.windowState(), Qt::WindowNoState) << c.what;
    }
  }
}

TEST_F(UtilsTest, RestoreDispatchesPendingMessagesThenMaximises) {
  // State 2 stands for maximised, and height 300 is large enough for the record to count. Leaving
  // the size unrestored does not prevent maximising.
  StoreRaw("WindowPos", REG_BINARY, RecordBytes(2, 10, 20, 500, 300));
  QWidget form;
  Place(form);
  EventProbe probe(&form);
  QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
  RestoreWindowPos(kKey, "WindowPos", &form, false);
  ASSERT_EQ(probe.statesSeen.size(), 1u) << "pending messages are dispatched inside the restore";
  EXPECT_EQ(probe.statesSeen[0], Qt::WindowNoState) << "and before the window is maximised";
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
}

// A window in its normal state writes a complete record from its outer frame. A minimised or
// maximised one reads the old record, replaces the state byte and writes it back, so the last
// normal place is kept.
TEST_F(UtilsTest, SaveStoresTheNormalPlaceAndOnlyTheStateOtherwise) {
  QWidget form;
  Place(form);
  SaveWindowPos(kKey, "WindowPos", &form);
  DWORD type = 0;
  EXPECT_EQ(LoadRaw("WindowPos", &type), RecordBytes(0, 50, 100, 300, 200));
  EXPECT_EQ(type, REG_BINARY);

  // Closed minimised after that: only byte 0 changes.
  form.setWindowState(Qt::WindowMinimized);
  // Gives the form a different position, so a save that wrongly took the current geometry would
  // show 5, 5 in place of 50, 100.
  form.move(5, 5);
  SaveWindowPos(kKey, "WindowPos", &form);
  EXPECT_EQ(LoadRaw("WindowPos"), RecordBytes(1, 50, 100, 300, 200));

  // The padding bytes come back unchanged through a save.
  StoreRaw("WindowPos", REG_BINARY, RecordBytes(0, 1, 2, 3, 4, {7, 8, 9}));
  form.setWindowState(Qt::WindowMaximized);
  SaveWindowPos(kKey, "WindowPos", &form);
  EXPECT_EQ(LoadRaw("WindowPos"), RecordBytes(2, 1, 2, 3, 4, {7, 8, 9}));
}

// With nothing stored, the save starts from a record of zeros and sets only state 2. On the next
// start its height of 0 fails the height test, so the restore stops before it looks at the state.
TEST_F(UtilsTest, AWindowClosedMaximisedWithNoRecordIsNotRestoredNextTime) {
  {
    QWidget form;
    Place(form);
    form.setWindowState(Qt::WindowMaximized);
    SaveWindowPos(kKey, "WindowPos", &form);
  }
  EXPECT_EQ(LoadRaw("WindowPos"), RecordBytes(2, 0, 0, 0, 0));

  QWidget next;
  Place(next);
  RestoreWindowPos(kKey, "WindowPos", &next, false);
  EXPECT_EQ(next.frameGeometry(), QRect(100, 50, 300, 200));
  EXPECT_EQ(next.windowState(), Qt::WindowNoState) << "not even maximised";
}

TEST_F(UtilsTest, AMovedWindowComesBackWhereItWasClosed) {
  {
    QWidget form;
    Place(form);
    form.move(222, 111);
    SaveWindowPos(kKey, "WindowPos", &form);
  }
  QWidget next;
  // The second window starts at (100, 50), so (222, 111) can only have come from the record, which
  // holds it as top 111, left 222.
  Place(next);
  RestoreWindowPos(kKey, "WindowPos", &next, false);
  EXPECT_EQ(next.frameGeometry().topLeft(), QPoint(222, 111));
}

}  // namespace
