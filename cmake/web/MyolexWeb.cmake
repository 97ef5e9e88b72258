# The WebAssembly build (emcmake): SQLite from its amalgamation, and no tests, benchmarks or
# bundled bank (the bank is made by the host build; see build.sh web).
enable_language(C)
set(MYOLEX_SQLITE_DIR "" CACHE PATH "Folder holding sqlite3.c and sqlite3.h (cmake/web/fetch-sqlite.sh)")
if(NOT EXISTS "${MYOLEX_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "MYOLEX_SQLITE_DIR must name the folder of sqlite3.c (run cmake/web/fetch-sqlite.sh)")
endif()
set(MYOLEX_TESTS OFF CACHE BOOL "" FORCE)
set(MYOLEX_E2E OFF CACHE BOOL "" FORCE)
set(MYOLEX_BENCH OFF CACHE BOOL "" FORCE)
set(MYOLEX_FUZZ OFF CACHE BOOL "" FORCE)
# The program ends and reports faults by exceptions; Emscripten leaves catching off unless asked.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions>)
add_link_options(-fexceptions)
# Smallest code: the site is downloaded by every student, and the quiz spends its time waiting.
# Optimized as one program at link time (-flto), SQLite with it: 24 KB brotli less.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG -flto")
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG -flto")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Oz -flto")

# The store uses only opening, prepared statements and error texts: the rest is left out, which
# makes the module smaller. The bank tool writes with journal_mode=OFF, so WAL is not needed.
# Left out too, none of which the store, the history or the bank tool uses, nor changes how any
# file's schema reads: auto-vacuum (such a file opens read-only), automatic indexes and the OR,
# BETWEEN and LIKE rewrites (query plans only), integrity checks, EXPLAIN, foreign key
# enforcement (off unless asked; REFERENCES still reads), the compile-option list, the localtime
# modifier, the transfer optimization, the pragmas that list pragmas, functions and modules,
# case_sensitive_like and memory mapping: 20 KB brotli less. (Options that change what the
# parser reads, such as CHECK, CAST or compound selects, stay in: a bank's schema may use them.)
add_library(myolex_sqlite3 STATIC ${MYOLEX_SQLITE_DIR}/sqlite3.c)
target_include_directories(myolex_sqlite3 SYSTEM PUBLIC ${MYOLEX_SQLITE_DIR})
target_compile_definitions(myolex_sqlite3 PRIVATE
  SQLITE_OMIT_LOAD_EXTENSION SQLITE_THREADSAFE=0 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0
  SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_MAX_EXPR_DEPTH=0 SQLITE_OMIT_DECLTYPE
  SQLITE_OMIT_DEPRECATED SQLITE_OMIT_PROGRESS_CALLBACK SQLITE_OMIT_SHARED_CACHE
  SQLITE_USE_ALLOCA SQLITE_OMIT_JSON SQLITE_OMIT_UTF16 SQLITE_OMIT_COMPLETE
  SQLITE_OMIT_GET_TABLE SQLITE_OMIT_TCL_VARIABLE SQLITE_OMIT_AUTHORIZATION SQLITE_UNTESTABLE
  SQLITE_OMIT_WAL SQLITE_OMIT_TRACE SQLITE_OMIT_AUTOVACUUM SQLITE_OMIT_AUTOMATIC_INDEX
  SQLITE_OMIT_OR_OPTIMIZATION SQLITE_OMIT_BETWEEN_OPTIMIZATION SQLITE_OMIT_LIKE_OPTIMIZATION
  SQLITE_OMIT_INTEGRITY_CHECK SQLITE_OMIT_EXPLAIN SQLITE_OMIT_FOREIGN_KEY
  SQLITE_OMIT_COMPILEOPTION_DIAGS SQLITE_OMIT_LOCALTIME SQLITE_OMIT_XFER_OPT
  SQLITE_OMIT_INTROSPECTION_PRAGMAS SQLITE_OMIT_CASE_SENSITIVE_LIKE_PRAGMA SQLITE_MAX_MMAP_SIZE=0)
# Third-party code: the project's warning flags stay off it; smallest code.
target_compile_options(myolex_sqlite3 PRIVATE -w -Oz)
add_library(SQLite::SQLite3 ALIAS myolex_sqlite3)
