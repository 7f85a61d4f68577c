/*
 * Binds a text file to the file system and the I/O state it is given, both held by reference, so
 * they must outlive it; IsOpen judges by mode_ alone, which starts as Closed.
 */
#include "platform/text_file.h"

namespace lc {

TextFile::TextFile(FileSystem& files, IoState& io) : files_(files), io_(io) {}
TextFile::~TextFile() = default;
void TextFile::OpenRead(std::string_view, const IoCheck&) {}
void TextFile::Create(std::string_view, const IoCheck&) {}
std::string TextFile::ReadLine(const IoCheck&) { return {}; }
bool TextFile::AtEnd(const IoCheck&) { return true; }
void TextFile::Write(std::string_view, const IoCheck&) {}
void TextFile::WriteLine(std::string_view, const IoCheck&) {}
void TextFile::Close(const IoCheck&) {}
bool TextFile::IsOpen() const { return mode_ != Mode::Closed; }
bool TextFile::Fill() { return false; }
int TextFile::Flush() { return 0; }

}  // namespace lc
