#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lc {

// The fixed lines of the two bulletins and the parts of their entry lines,
// in code page 437, without line ends. The .ANS draws with SGR colours,
// cursor-up and cursor-forward sequences the same 78-column picture that the
// .MSG draws as plain characters; no .ANS header or footer line is longer
// than 77 bytes (a wider picture row is drawn by two lines, the second moving
// back up onto the same row).

// The .ANS lines before the entries: "@!" and the screen clear, the banner,
// the frame's top and the panel's title row and first blank row.
std::vector<std::string> AnsHeaderLines();
// The .MSG lines before the entries, the same picture rows as plain text.
std::vector<std::string> MsgHeaderLines();
// The .MSG lines after the entries: the blank panel row, the panel's and
// the frame's bottom edges, and the closing line.
std::vector<std::string> MsgFooterLines();
// The .ANS lines after the entries, likewise.
std::vector<std::string> AnsFooterLines();

// The last line of both files.
inline constexpr std::string_view kClosingLine = "@9";

// An entry line is: left part, " " + name, count lead, count text, (.ANS:
// count trail), plural suffix, pad blanks, right part. The .ANS left part
// ends one blank further right than the .MSG one and its right part lacks
// the .MSG's blank before the panel's edge, so both are 78 columns wide for
// a 30-character name and a one-character count.
inline constexpr std::string_view kAnsEntryLeft =
    "  \x1B[37;47m\xDB \xB3      \x1B[30;40m\xDB \x1B[0;35m";
inline constexpr std::string_view kMsgEntryLeft = "  \xDB \xB3      \xDB";
inline constexpr std::string_view kAnsCountLead = "hung up on BBS \x1B[0;1m";
inline constexpr std::string_view kMsgCountLead = "hung up on BBS ";
inline constexpr std::string_view kAnsCountTrail = "\x1B[0;35m";
inline constexpr std::string_view kAnsEntryRight =
    "\x1B[1;37m\xDB\x1B[47m      \x1B[30m\xB3 \xDB\x1B[40m";
inline constexpr std::string_view kMsgEntryRight = " \xDB      \xB3 \xDB";

// The columns that name and count text share (less one for the count's
// first digit) before pad blanks are no longer added.
inline constexpr int kNameField = 30;

// " time.  " for the count text "1" exactly, " times. " for every other
// text; both 8 columns wide.
std::string_view PluralSuffix(std::string_view countText);

}  // namespace lc
