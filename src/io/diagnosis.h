#pragma once

#include <string>

namespace lc {

// Why a run did not complete, as one line for standard error:
// "linecutter: WHAT: WHERE: WHY; REMEDY", the parts that are empty left out
// with their separators. WHERE names the file as the BBS or LCUT.CFG names
// it (and the local path that was tried, where that differs), WHY gives the
// system's reason, REMEDY what the SysOp can do, where there is something.
struct Diagnosis {
  std::string what;
  std::string where;
  std::string why;
  std::string remedy;

  bool Empty() const { return what.empty(); }
  // The line, with its line end.
  std::string Line() const;
};

}  // namespace lc
