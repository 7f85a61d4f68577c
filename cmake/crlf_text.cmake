# cmake -DIN=FILE -DOUT=FILE -P crlf_text.cmake
# Writes IN to OUT with CR LF line ends, as a text file for Windows.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
