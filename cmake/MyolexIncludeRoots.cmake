# Each library's include root: a folder in the build tree that holds that library's own headers
# alone, under the names they are included by ("text/cp437.h"), each a link to its file in src/.
# A library gives its root as its public include folder, so that a target sees the headers of the
# libraries it links and of no other: a wrong-way include (the console including
# "window/window.h") does not compile. The headers are linked one by one, so that a folder does
# not show the libraries nested in it (console/ shows console/console.h, not console/terminal/).
# A header added to a folder is linked when the build next runs (the glob is checked on each build).
# Headers named after the target are the only public ones (the others stay the library's own,
# included by their own names from its folder); without names, every header of the folder is.
function(myolex_include_root target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  if(ARGN)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE headers)
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
