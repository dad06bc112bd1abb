#pragma once
// Record types of the BIFF5 and BIFF8 workbook streams that the reader looks at.

#include <cstdint>

namespace workbook::xls::record {

inline constexpr std::uint16_t Bof = 0x0809;
inline constexpr std::uint16_t Eof = 0x000A;
inline constexpr std::uint16_t Continue = 0x003C;
inline constexpr std::uint16_t FilePass = 0x002F;
inline constexpr std::uint16_t CodePage = 0x0042;
inline constexpr std::uint16_t DateMode = 0x0022;  // the 1904 date system flag
inline constexpr std::uint16_t Format = 0x041E;
inline constexpr std::uint16_t Xf = 0x00E0;
inline constexpr std::uint16_t BoundSheet = 0x0085;
inline constexpr std::uint16_t Sst = 0x00FC;

inline constexpr std::uint16_t Number = 0x0203;
inline constexpr std::uint16_t Rk = 0x027E;
inline constexpr std::uint16_t MulRk = 0x00BD;
inline constexpr std::uint16_t LabelSst = 0x00FD;
inline constexpr std::uint16_t Label = 0x0204;
inline constexpr std::uint16_t RString = 0x00D6;
inline constexpr std::uint16_t BoolErr = 0x0205;
inline constexpr std::uint16_t Formula = 0x0006;
inline constexpr std::uint16_t String = 0x0207;  // the text result of the formula before it

// BOF versions and substream kinds.
inline constexpr std::uint16_t kBiff5 = 0x0500;
inline constexpr std::uint16_t kBiff8 = 0x0600;
inline constexpr std::uint16_t kGlobalsSubstream = 0x0005;

// Older BOF records (Excel 2.1 to 4.0), refused by version.
inline constexpr std::uint16_t Bof2 = 0x0009;
inline constexpr std::uint16_t Bof3 = 0x0209;
inline constexpr std::uint16_t Bof4 = 0x0409;

}  // namespace workbook::xls::record
