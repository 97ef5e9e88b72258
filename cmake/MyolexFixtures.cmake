# Question-database fixtures for tests, built at build time into <build>/fixtures/NAME/.
#
#   myolex_fixture_bank(NAME CSV)     <build>/fixtures/NAME/Anatomy.dat built by myolex-bank
#   myolex_fixture_broken(NAME KIND)  <build>/fixtures/NAME/Anatomy.dat broken in one way
#
# Every fixture is part of the target myolex_fixtures: a test target that uses them says
#   add_dependencies(my_tests myolex_fixtures)
#   target_compile_definitions(my_tests PRIVATE MYOLEX_FIXTURE_ROOT="${MYOLEX_FIXTURE_ROOT}")
# and runs its program with the working directory ${MYOLEX_FIXTURE_ROOT}/NAME.
#
# Ready-made fixtures (tests/fixtures/):
#   one_per_area  #1, #80, #155: every draw of an area is deterministic
#   empty         the table with no questions
#   sparse        #7, #420, #999: a range of 1,000 numbers holding 3 questions
#   sample        the bundled data/questions.csv
#   broken files  MYOLEX_BROKEN_FIXTURES lists "NAME|message" pairs: the name of the fixture
#                 and the store's message on opening it.

set(MYOLEX_FIXTURE_ROOT ${PROJECT_BINARY_DIR}/fixtures)

if(NOT TARGET myolex_fixtures)
  add_custom_target(myolex_fixtures ALL)
endif()

if(NOT TARGET myolex_broken_fixture)
  find_package(SQLite3 REQUIRED)
  add_executable(myolex_broken_fixture ${PROJECT_SOURCE_DIR}/tests/fixtures/broken.cpp)
  target_link_libraries(myolex_broken_fixture PRIVATE SQLite::SQLite3)
endif()

function(myolex_fixture_bank NAME CSV)
  if(TARGET myolex_fixture_${NAME})
    return()
  endif()
  get_filename_component(csv ${CSV} ABSOLUTE)
  set(dir ${PROJECT_BINARY_DIR}/fixtures/${NAME})
  add_custom_command(
    OUTPUT ${dir}/Anatomy.dat
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND myolex-bank build ${csv} -o ${dir}/Anatomy.dat
    DEPENDS myolex-bank ${csv}
    COMMENT "Building the fixture bank ${NAME}"
    VERBATIM)
  add_custom_target(myolex_fixture_${NAME} DEPENDS ${dir}/Anatomy.dat)
  add_dependencies(myolex_fixtures myolex_fixture_${NAME})
endfunction()

function(myolex_fixture_broken NAME KIND)
  if(TARGET myolex_fixture_${NAME})
    return()
  endif()
  set(dir ${PROJECT_BINARY_DIR}/fixtures/${NAME})
  # The stamp lies outside the fixture's directory, which holds nothing but Anatomy.dat.
  set(stamp ${PROJECT_BINARY_DIR}/fixtures/.${NAME}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND myolex_broken_fixture ${KIND} ${dir}/Anatomy.dat
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS myolex_broken_fixture
    COMMENT "Making the broken fixture ${NAME}"
    VERBATIM)
  add_custom_target(myolex_fixture_${NAME} DEPENDS ${stamp})
  add_dependencies(myolex_fixtures myolex_fixture_${NAME})
endfunction()

myolex_fixture_bank(one_per_area ${PROJECT_SOURCE_DIR}/tests/fixtures/one_per_area.csv)
myolex_fixture_bank(empty ${PROJECT_SOURCE_DIR}/tests/fixtures/empty.csv)
myolex_fixture_bank(sparse ${PROJECT_SOURCE_DIR}/tests/fixtures/sparse.csv)
myolex_fixture_bank(sample ${PROJECT_SOURCE_DIR}/data/questions.csv)

set(MYOLEX_BROKEN_FIXTURES
    "missing|no such file"
    "empty_file|not a question database (the file is empty)"
    "random_bytes|not a question database (file is not a database)"
    "truncated|the database is damaged (the file is truncated)"
    "wrong_table|the table \"AnatDat\" is missing"
    "no_index|the table \"AnatDat\" has no index \"Q\""
    "missing_column|the table \"AnatDat\" has no column \"AN5\"")
foreach(entry ${MYOLEX_BROKEN_FIXTURES})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  myolex_fixture_broken(${name} ${name})
endforeach()
