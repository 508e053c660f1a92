// The settings and the window's position: read into the controls when the window is created,
// corrected by the controls, and stored when it is destroyed.
#include "MainFormFixture.h"

#include "Registry.h"
#include "Spin.h"
#include "Utils.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QtTest/QTest>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kKey = TMorseMain::kRegistryKey;

// A value as the hive holds it: its type and its bytes.
struct RawValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

std::optional<RawValue> ReadRaw(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  RawValue value;
  value.bytes.resize(1024);
  DWORD size = static_cast<DWORD>(value.bytes.size());
  const LONG result = RegQueryValueExA(key, name, nullptr, &value.type, value.bytes.data(), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  value.bytes.resize(size);
  return value;
}

std::int32_t AsInt(const RawValue& v) {
  std::int32_t n = 0;
  std::memcpy(&n, v.bytes.data(), sizeof n);
  return n;
}

TWindowPosRec StoredPosition() {
  TWindowPosRec record{};
  ReadRegBinary(kKey, "WindowPos", &record, sizeof record);
  return record;
}

class MainFormSettingsTest : public MainFormFixture {
 protected:
  std::string HivePath() const { return folder + "/registry.reg"; }
  void ForgetEverything() { std::filesystem::remove(HivePath()); }
};

TEST_F(MainFormSettingsTest, FirstStartWithNoKeyShowsTheDefaultsAndCreatesEveryValue) {
  ASSERT_FALSE(std::filesystem::exists(HivePath()));
  Create();
  EXPECT_EQ(form->seSpeed->Value(), 20);
  EXPECT_EQ(form->cbSpacing->currentIndex(), 0);
  EXPECT_EQ(form->cbExchange->currentIndex(), 0);
  EXPECT_EQ(form->sePitch->Value(), 700);
  EXPECT_EQ(form->tbVolume->value(), 0);
  EXPECT_EQ(form->edUrCall->text(), "MYCALL");
  EXPECT_EQ(form->pos(), QPoint(2, 115)) << "the window's built-in place";
  EXPECT_FALSE(std::filesystem::exists(HivePath())) << "nothing is written while the program runs";
  Destroy();

  const struct {
    const char* name;
    std::int32_t value;
  } integers[] = {{"Speed", 20}, {"Spacing", 0}, {"Exchange", 0}, {"Pitch", 700}, {"Volume", 0}};
  for (const auto& i : integers) {
    const auto raw = ReadRaw(i.name);
    ASSERT_TRUE(raw) << i.name;
    EXPECT_EQ(raw->type, REG_DWORD) << i.name;
    ASSERT_EQ(raw->bytes.size(), 4u) << i.name;
    EXPECT_EQ(AsInt(*raw), i.value) << i.name;
  }
  const auto call = ReadRaw("Call");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->type, REG_SZ);
  EXPECT_EQ(call->bytes, (std::vector<BYTE>{'M', 'Y', 'C', 'A', 'L', 'L', 0}));

  const auto pos = ReadRaw("WindowPos");
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->type, REG_BINARY);
  EXPECT_EQ(pos->bytes.size(), 20u);
  const TWindowPosRec record = StoredPosition();
  EXPECT_EQ(record.WindowState, 0);
  EXPECT_EQ(record.Top, 115);
  EXPECT_EQ(record.Left, 2);
  EXPECT_EQ(record.Width, 536);
  EXPECT_EQ(record.Height, 256);
}

TEST_F(MainFormSettingsTest, StoredValuesAsTheControlsTakeThemAndStoreThemBack) {
  enum Kind { Integer, Text };
  const struct {
    const char* name;
    Kind kind;
    std::int32_t stored;
    const char* storedText;
    std::int32_t shown;  // what the control holds
    std::int32_t storedBack;
    // clang-format off
  } cases[] = {
      {"Speed", Integer, 8, "", 12, 12},
      {"Speed", Integer, 100, "", 60, 60},
      {"Speed", Integer, 21, "", 21, 21},  // off the steps, in the range: as stored
      {"Speed", Text, 0, "30", 20, 20},    // another type: the default
      {"Pitch", Integer, 1500, "", 1000, 1000},
      {"Pitch", Integer, 500, "", 600, 600},
      {"Pitch", Integer, 710, "", 710, 710},
      {"Spacing", Integer, 3, "", -1, -1},
      {"Spacing", Integer, -1, "", -1, -1},
      {"Spacing", Integer, 2, "", 2, 2},
      {"Exchange", Integer, 5, "", -1, -1},
      {"Exchange", Integer, -2, "", -1, -1},
      {"Exchange", Integer, 1, "", 1, 1},
      {"Volume", Integer, 12, "", 8, 8},
      {"Volume", Integer, -3, "", 0, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " stored as " +
                 (c.kind == Text ? c.storedText : std::to_string(c.stored)));
    ForgetEverything();
    if (c.kind == Integer)
      WriteRegInteger(kKey, c.name, c.stored);
    else
      WriteRegString(kKey, c.name, c.storedText);
    const bool loud = std::string(c.name) == "Volume" && c.shown != 0;
    if (loud)
      Create({0, 0, 0});
    else
      Create();
    EXPECT_EQ(random.Remaining(), 0u);
    const std::map<std::string, std::int32_t> shown = {
        {"Speed", form->seSpeed->Value()},
        {"Pitch", form->sePitch->Value()},
        {"Spacing", form->cbSpacing->currentIndex()},
        {"Exchange", form->cbExchange->currentIndex()},
        {"Volume", form->tbVolume->value()}};
    EXPECT_EQ(shown.at(c.name), c.shown);
    if (std::string(c.name) == "Spacing") {
      EXPECT_EQ(form->ExtraSpacing, c.shown * 3);
      if (c.shown == -1) {
        EXPECT_EQ(form->cbSpacing->currentText(), "") << "the list shows nothing";
      }
    }
    if (std::string(c.name) == "Speed") {
      EXPECT_EQ(form->seSpeed->text(), QString::number(c.shown));
    }
    if (std::string(c.name) == "Pitch") {
      EXPECT_EQ(form->Frequency, c.shown);
    }
    Destroy();
    const auto raw = ReadRaw(c.name);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, REG_DWORD);
    EXPECT_EQ(AsInt(*raw), c.storedBack);
  }
}

TEST_F(MainFormSettingsTest, AnEmptyOwnCallStaysEmpty) {
  WriteRegString(kKey, "Call", "");
  Create();
  EXPECT_EQ(form->edUrCall->text(), "");
  Destroy();
  const auto raw = ReadRaw("Call");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, REG_SZ);
  EXPECT_EQ(raw->bytes, std::vector<BYTE>{0});
  Create();
  EXPECT_EQ(form->edUrCall->text(), "");
}

TEST_F(MainFormSettingsTest, ChangesMadeInTheWindowAreStoredAtTheEnd) {
  Create();
  form->seSpeed->SetValue(36);
  form->cbSpacing->setCurrentIndex(1);
  form->cbExchange->setCurrentIndex(1);
  form->sePitch->SetValue(940);
  random.Push(0);
  form->tbVolume->setValue(6);
  form->edUrCall->setText("DL1ABC");
  Destroy();
  EXPECT_EQ(ReadRegInteger(kKey, "Speed", 0), 36);
  EXPECT_EQ(ReadRegInteger(kKey, "Spacing", 0), 1);
  EXPECT_EQ(ReadRegInteger(kKey, "Exchange", 0), 1);
  EXPECT_EQ(ReadRegInteger(kKey, "Pitch", 0), 940);
  EXPECT_EQ(ReadRegInteger(kKey, "Volume", 0), 6);
  EXPECT_EQ(ReadRegString(kKey, "Call", ""), "DL1ABC");

  Create({0, 0, 0});
  EXPECT_EQ(form->seSpeed->Value(), 36);
  EXPECT_EQ(form->cbSpacing->currentText(), "Medium");
  EXPECT_EQ(form->cbExchange->currentText(), "Locator");
  EXPECT_EQ(form->sePitch->Value(), 940);
  EXPECT_EQ(form->tbVolume->value(), 6);
  EXPECT_EQ(form->edUrCall->text(), "DL1ABC");
  EXPECT_EQ(form->DotLength, 9600 / 36);
  EXPECT_EQ(form->ExtraSpacing, 3);
  EXPECT_EQ(form->Frequency, 940);
}

// A settings file edited by hand, with a byte-order mark, a short number, one line that cannot be
// read and no line break at the end: that line costs its own setting only.
TEST_F(MainFormSettingsTest, AHandEditedFileGivesEverySettingThatCanBeRead) {
  std::ofstream(HivePath(), std::ios::binary)
      << "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brannoc\\Keylark]\r\n"
         "\"Speed\"=dword:1e\r\n\"Pitch\"=dword:bogus\r\n\"Volume\"=dword:3\r\n\"Call\"=\"DL1ABC\"";
  Create({0, 0, 0});
  EXPECT_EQ(form->seSpeed->Value(), 30);
  EXPECT_EQ(form->sePitch->Value(), 700) << "the default";
  EXPECT_EQ(form->tbVolume->value(), 3);
  EXPECT_EQ(form->edUrCall->text(), "DL1ABC");
  Destroy();
  EXPECT_EQ(ReadRegInteger(kKey, "Speed", 0), 30);
  EXPECT_EQ(ReadRegInteger(kKey, "Volume", 0), 3);
  EXPECT_EQ(ReadRegString(kKey, "Call", ""), "DL1ABC");
}

// A speed typed into the box counts as typed until the focus leaves the box, also when the window
// goes away first: it is stored so, and the next start brings it into the range.
class TypedSpeedTest : public MainFormSettingsTest {
 protected:
  void TypeSevenAndEnd(bool closeFirst) {
    Create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->seSpeed->setFocus(Qt::TabFocusReason);
    form->seSpeed->selectAll();
    QTest::keyClick(form->windowHandle(), '7');
    Pump();
    ASSERT_EQ(form->seSpeed->text(), "7");
    if (closeFirst) {
      form->close();
      Pump();
      ASSERT_FALSE(form->isVisible());
    }
    // The box loses the focus only as the window is destroyed (regression: its correction then
    // ran the speed handler on a half-destroyed window).
    Destroy();
    EXPECT_EQ(ReadRegInteger(kKey, "Speed", 0), 7);
    Create();
    EXPECT_EQ(form->seSpeed->Value(), 12);
    Destroy();
    EXPECT_EQ(ReadRegInteger(kKey, "Speed", 0), 12);
  }
};

TEST_F(TypedSpeedTest, StoredAsTypedWhenTheWindowIsDestroyed) { TypeSevenAndEnd(false); }

// The program's own end: the close hides the window first, and the box loses the focus with the
// window (Qt::ActiveWindowFocusReason) rather than to another control, so it keeps its text.
TEST_F(TypedSpeedTest, StoredAsTypedWhenTheWindowIsClosedFirst) { TypeSevenAndEnd(true); }

TEST_F(MainFormSettingsTest, ThePositionIsStoredAtTheEndAndRestoredButNotTheSize) {
  Create();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->move(300, 200);
  Pump();
  Destroy();
  TWindowPosRec record = StoredPosition();
  EXPECT_EQ(record.Left, 300);
  EXPECT_EQ(record.Top, 200);

  Create();
  EXPECT_EQ(form->pos(), QPoint(300, 200));
  EXPECT_EQ(form->size(), QSize(536, 256));
  Destroy();

  // A record with another size, and one whose left lies beyond the screen: the size never
  // changes, the left only when it is on the screen, the top always.
  const int screenWidth = QApplication::primaryScreen()->geometry().width();
  const struct {
    int left, top, width, height;
    QPoint pos;
    // clang-format off
  } cases[] = {
      {40, 60, 900, 700, {40, 60}},
      {screenWidth, 70, 536, 256, {2, 70}},
      {-20, 80, 536, 256, {-20, 80}},
      {50, 90, 536, 40, {2, 115}},  // too low to be a record: nothing restored
  };
  // clang-format on
  for (const auto& c : cases) {
    record = TWindowPosRec{};
    record.Left = c.left;
    record.Top = c.top;
    record.Width = c.width;
    record.Height = c.height;
    WriteRegBinary(kKey, "WindowPos", &record, sizeof record);
    Create();
    EXPECT_EQ(form->pos(), c.pos) << c.left << "," << c.top;
    EXPECT_EQ(form->size(), QSize(536, 256));
    Destroy();
  }
}

// Minimising the window minimises the program; the window's own state stays normal, so one moved,
// minimised and then closed comes back where it was moved to.
TEST_F(MainFormSettingsTest, AWindowClosedWhileMinimisedStoresWhereItStood) {
  Create();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->move(300, 200);
  Pump();
  form->showMinimized();
  Pump();
  ASSERT_TRUE(form->windowState() & Qt::WindowMinimized);
  form->close();
  Destroy();
  const TWindowPosRec record = StoredPosition();
  EXPECT_EQ(record.WindowState, 0);
  EXPECT_EQ(record.Left, 300);
  EXPECT_EQ(record.Top, 200);

  Create();
  EXPECT_EQ(form->pos(), QPoint(300, 200));
  EXPECT_EQ(form->windowState(), Qt::WindowNoState);
}

}  // namespace
