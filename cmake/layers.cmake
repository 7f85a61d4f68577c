# The layers of layers.txt as CMake sees them:
#  - LINECUTTER_LAYER_FOLDERS: the folders of src/ that have a line there
#    (each one library, lc_<folder>), in the file's order, lowest first;
#  - linecutter_layer_libraries(PLACE VARIABLE): the libraries of the folders
#    that PLACE's line lists (a folder of src/, main.cpp, tools, tests or
#    bench), which is what PLACE may link.
set(LINECUTTER_LAYERS_FILE ${PROJECT_SOURCE_DIR}/layers.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LINECUTTER_LAYERS_FILE})
# Project lines only: "system ..." lines have a blank before their colon.
file(STRINGS ${LINECUTTER_LAYERS_FILE} LINECUTTER_LAYER_LINES REGEX "^[a-z.]+:")

set(LINECUTTER_LAYER_FOLDERS)
foreach(line ${LINECUTTER_LAYER_LINES})
  string(REGEX MATCH "^[a-z]+" place "${line}")
  if(line MATCHES "^[a-z]+:" AND EXISTS ${PROJECT_SOURCE_DIR}/src/${place}/CMakeLists.txt)
    list(APPEND LINECUTTER_LAYER_FOLDERS ${place})
  endif()
endforeach()

function(linecutter_layer_libraries place variable)
  foreach(line ${LINECUTTER_LAYER_LINES})
    string(FIND "${line}" "${place}:" at)
    if(at EQUAL 0)
      string(LENGTH "${place}:" length)
      string(SUBSTRING "${line}" ${length} -1 folders)
      separate_arguments(folders UNIX_COMMAND "${folders}")
      list(TRANSFORM folders PREPEND lc_)
      set(${variable} ${folders} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${LINECUTTER_LAYERS_FILE} has no line for ${place}")
endfunction()
