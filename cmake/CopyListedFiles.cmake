# Copies the files a list names (one name a line, each beside the list) into a folder, leaving files that
# are already the same alone and removing any other file there, so the folder holds exactly the list.
#   cmake -DLIST=<folder>/files.list -DTO=<folder> -P CopyListedFiles.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT EXISTS "${LIST}")
  message(FATAL_ERROR "no list of files at ${LIST}")
endif()
get_filename_component(from "${LIST}" DIRECTORY)
file(STRINGS "${LIST}" names)
file(MAKE_DIRECTORY "${TO}")
foreach(name ${names})
  file(COPY_FILE "${from}/${name}" "${TO}/${name}" ONLY_IF_DIFFERENT)
endforeach()
file(GLOB present RELATIVE "${TO}" "${TO}/*")
foreach(name ${present})
  if(NOT name IN_LIST names)
    file(REMOVE "${TO}/${name}")
  endif()
endforeach()
