/*
 * Builds the line from left to right; `what` goes in even when empty, unlike the others.
 */
#include "io/diagnosis.h"

namespace lc {

std::string Diagnosis::Line() const {
  std::string line = "linecutter: " + what;
  for (const std::string* part : {&where, &why}) {
    if (!part->empty()) line += ": " + *part;
  }
  if (!remedy.empty()) line += "; " + remedy;
  return line + "\n";
}

}  // namespace lc
