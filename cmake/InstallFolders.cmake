# Run by the install before it installs anything: makes the folders it installs into, each one missing
# on the way from the root (DESTDIR's and the prefix's included) with mode 0755. CMake would make them
# with mkdir, which the umask of whoever installs narrows: sudo under umask 077 or 027 gives 0700 or
# 0750 folders, and a bundle that no other user can reach. Folders that are there already are left as
# they are.

# ostrel_make_install_folders(FOLDER...): each FOLDER relative to the prefix, or absolute.
function(ostrel_make_install_folders)
  foreach(folder IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    # A relative DESTDIR is taken from the folder the install runs in, as the install itself takes it
    # (the current folder of `cmake --install`, the build folder of `make install`): the install runs as a
    # script, whose current binary folder is that folder.
    set(path "$ENV{DESTDIR}${folder}")
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
    string(REPLACE "/" ";" parts "${path}")
    set(at "")
    foreach(part IN LISTS parts)
      if(part STREQUAL "")
        continue()
      endif()
      string(APPEND at "/${part}")
      if(NOT EXISTS "${at}")
        file(MAKE_DIRECTORY "${at}")
        file(CHMOD "${at}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
          WORLD_READ WORLD_EXECUTE)
      endif()
    endforeach()
  endforeach()
endfunction()
