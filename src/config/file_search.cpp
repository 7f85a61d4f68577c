#include "config/file_search.h"

namespace lc {

std::string SearchFile(FileSystem&, std::string_view, std::string_view) { return {}; }

}  // namespace lc
