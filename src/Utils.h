#pragma once
// The settings store: named values under HKEY_CURRENT_USER and a window's placement.
// Every call opens the key, does its one read or write and closes it again; none reports a
// failure: a read that cannot be done gives the default, a write that cannot be done changes
// nothing. GUI thread only (RestoreWindowPos dispatches pending events).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

class QWidget;

// A window's placement as stored, 20 bytes, little-endian.
struct TWindowPosRec {
  std::uint8_t WindowState;  // 0 normal, 1 minimised, 2 maximised
  std::uint8_t Padding[3];   // kept as read back, never set
  std::int32_t Top;          // outer frame, screen pixels
  std::int32_t Left;
  std::int32_t Width;
  std::int32_t Height;
};
static_assert(sizeof(TWindowPosRec) == 20);
static_assert(offsetof(TWindowPosRec, Top) == 4 && offsetof(TWindowPosRec, Height) == 16);
static_assert(std::endian::native == std::endian::little,
              "the record is read and written as raw bytes");

std::string ReadRegString(const std::string& KeyPath, const std::string& Name,
                          const std::string& Default);
void WriteRegString(const std::string& KeyPath, const std::string& Name, const std::string& Text);
std::int32_t ReadRegInteger(const std::string& KeyPath, const std::string& Name,
                            std::int32_t Default);
void WriteRegInteger(const std::string& KeyPath, const std::string& Name, std::int32_t Value);
// Fills Size bytes of Buffer with the stored bytes, or with zeros when they cannot be read.
void ReadRegBinary(const std::string& KeyPath, const std::string& Name, void* Buffer,
                   std::int32_t Size);
void WriteRegBinary(const std::string& KeyPath, const std::string& Name, const void* Buffer,
                    std::int32_t Size);

// Moves the top-level Form to its stored place (and size, when RestoreSize), maximising it when
// it was stored maximised. A record with a height of 40 or less leaves Form untouched.
void RestoreWindowPos(const std::string& KeyPath, const std::string& Name, QWidget* Form,
                      bool RestoreSize);
// Stores Form's state, and its place and size only while it is in its normal state.
void SaveWindowPos(const std::string& KeyPath, const std::string& Name, QWidget* Form);
