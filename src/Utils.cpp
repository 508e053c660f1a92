/*
 * Reads and writes single named registry values and builds a window's placement on them. Reads go
 * through OpenKey, which needs an existing key, while writes go through WriteValue, which creates
 * a missing one. SaveWindowPos reads the old record, changes it and writes it back;
 * RestoreWindowPos applies it to the form step by step.
 */
#include "Utils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstring>

#include "Registry.h"

namespace {

constexpr DWORD kStringRoomBytes = 260;        // the text and its terminating zero byte
constexpr std::int32_t kMinRecordHeight = 40;  // a record this low or lower counts as none
constexpr std::int32_t kMinRestoredWidth = 40;

// Gives null when the key cannot be opened; otherwise the caller must close the handle.
HKEY OpenKey(const std::string& KeyPath, REGSAM Access) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath.c_str(), 0, Access, &key) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

void WriteValue(const std::string& KeyPath, const std::string& Name, DWORD Type, const void* Data,
                DWORD Size) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, Name.c_str(), 0, Type, static_cast<const BYTE*>(Data), Size);
  RegCloseKey(key);
}

// Bytes 2C 01 00 00 give 44 + 1 * 256 = 300. The top byte is made unsigned before its shift, so
// that 0x80 and above do not overflow a signed int.
std::int32_t FromLittleEndian(const BYTE* Bytes) {
  return static_cast<std::int32_t>(Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 |
                                   std::uint32_t(Bytes[3]) << 24);
}

// Minimised is tested first because Qt can set both flags at once: a maximised window that is then
// minimised counts as 1.
std::uint8_t StateOf(const QWidget* Form) {
  const Qt::WindowStates state = Form->windowState();
  if (state & Qt::WindowMinimized) return 1;
  if (state & Qt::WindowMaximized) return 2;
  return 0;
}

}  // namespace

std::string ReadRegString(const std::string& KeyPath, const std::string& Name,
                          const std::string& Default) {
  std::string result = Default;
  HKEY key = OpenKey(KeyPath, KEY_ALL_ACCESS);
  if (key == nullptr) return result;
  BYTE buffer[kStringRoomBytes];
  DWORD size = sizeof buffer;
  DWORD type = REG_NONE;
  // A value too long for the buffer makes the query fail, so the default is returned rather than a
  // cut text.
  if (RegQueryValueExA(key, Name.c_str(), nullptr, &type, buffer, &size) == ERROR_SUCCESS) {
    if (type == REG_SZ) {
      // Only the bytes returned count; a text stored without its zero byte ends with them.
      const void* zero = std::memchr(buffer, 0, size);
      std::size_t length = zero != nullptr
                               ? static_cast<std::size_t>(static_cast<const BYTE*>(zero) - buffer)
                               : size;
      result.assign(reinterpret_cast<const char*>(buffer), length);
    } else if (type == REG_DWORD && size >= 4) {
      // A number comes back as signed decimal text: bytes FF FF FF FF give "-1".
      result = std::to_string(FromLittleEndian(buffer));
    }
  }
  RegCloseKey(key);
  return result;
}

void WriteRegString(const std::string& KeyPath, const std::string& Name, const std::string& Text) {
  // The extra byte stores the terminating zero, so 259 characters is the longest text that
  // ReadRegString can read back.
  WriteValue(KeyPath, Name, REG_SZ, Text.c_str(), static_cast<DWORD>(Text.size() + 1));
}

std::int32_t ReadRegInteger(const std::string& KeyPath, const std::string& Name,
                            std::int32_t Default) {
  std::int32_t result = Default;
  HKEY key = OpenKey(KeyPath, KEY_ALL_ACCESS);
  if (key == nullptr) return result;
  BYTE buffer[4];
  DWORD size = sizeof buffer;
  DWORD type = REG_NONE;
  // A shorter value is no 32-bit integer: the default stands.
  if (RegQueryValueExA(key, Name.c_str(), nullptr, &type, buffer, &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == 4)
    result = FromLittleEndian(buffer);
  RegCloseKey(key);
  return result;
}

void WriteRegInteger(const std::string& KeyPath, const std::string& Name, std::int32_t Value) {
  // Shifting the unsigned bits keeps negative values intact: -2 is stored as FE FF FF FF.
  const auto bits = static_cast<std::uint32_t>(Value);
  const BYTE bytes[4] = {BYTE(bits), BYTE(bits >> 8), BYTE(bits >> 16), BYTE(bits >> 24)};
  WriteValue(KeyPath, Name, REG_DWORD, bytes, sizeof bytes);
}

void ReadRegBinary(const std::string& KeyPath, const std::string& Name, void* Buffer,
                   std::int32_t Size) {
  const DWORD room = Size > 0 ? static_cast<DWORD>(Size) : 0;
  // Clearing first leaves zeros behind a stored value shorter than Size. The second clearing,
  // after a failed query, removes whatever a longer value may have left in the buffer.
  if (room > 0) std::memset(Buffer, 0, room);
  HKEY key = OpenKey(KeyPath, KEY_READ);
  if (key == nullptr) return;
  DWORD size = room;
  if (RegQueryValueExA(key, Name.c_str(), nullptr, nullptr, static_cast<BYTE*>(Buffer), &size) !=
          ERROR_SUCCESS &&
      room > 0)
    std::memset(Buffer, 0, room);
  RegCloseKey(key);
}

void WriteRegBinary(const std::string& KeyPath, const std::string& Name, const void* Buffer,
                    std::int32_t Size) {
  if (Size < 0) return;  // no byte count to write
  WriteValue(KeyPath, Name, REG_BINARY, Buffer, static_cast<DWORD>(Size));
}

void RestoreWindowPos(const std::string& KeyPath, const std::string& Name, QWidget* Form,
                      bool RestoreSize) {
  if (Form == nullptr) return;
  TWindowPosRec record;
  ReadRegBinary(KeyPath, Name, &record, sizeof record);
  // A missing record reads as all zeros, so its height of 0 ends the restore here.
  if (record.Height <= kMinRecordHeight) return;

  // move() places the outer frame; resize() sizes the client area, so the frame's extra is taken
  // off.
  Form->move(Form->frameGeometry().left(), record.Top);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // A Left of 2000 on a primary screen 1920 wide is skipped, and the form keeps its horizontal
  // position while Top still applies.
  if (screen != nullptr && record.Left < screen->geometry().width())
    Form->move(record.Left, Form->frameGeometry().top());
  if (RestoreSize) {
    // With a stored width of 816 and a frame 16 wider than the client area, the form is resized to
    // 800.
    if (record.Width > kMinRestoredWidth)
      Form->resize(record.Width - (Form->frameGeometry().width() - Form->width()), Form->height());
    Form->resize(Form->width(), record.Height - (Form->frameGeometry().height() - Form->height()));
  }
  // Pending events are handled here, so other handlers may run before this returns. Maximising
  // comes last, after the normal place and size are set.
  QCoreApplication::processEvents();
  if (record.WindowState == 2) Form->setWindowState(Form->windowState() | Qt::WindowMaximized);
}

void SaveWindowPos(const std::string& KeyPath, const std::string& Name, QWidget* Form) {
  if (Form == nullptr) return;
  TWindowPosRec record;
  // Starting from the stored record keeps the last normal place and size when the form is now
  // minimised or maximised, as only WindowState changes then.
  ReadRegBinary(KeyPath, Name, &record, sizeof record);
  record.WindowState = StateOf(Form);
  if (record.WindowState == 0) {
    const QRect frame = Form->frameGeometry();
    record.Top = frame.top();
    record.Left = frame.left();
    record.Width = frame.width();
    record.Height = frame.height();
  }
  WriteRegBinary(KeyPath, Name, &record, sizeof record);
}
