# Bullet is linked into engine_bench only, as the yardstick our physics world is
# measured against; nothing else in the project may use it.
find_package(PkgConfig QUIET)
if(TARGET engine_bench AND PkgConfig_FOUND)
  pkg_check_modules(BULLET QUIET bullet)
  if(BULLET_FOUND)
    target_include_directories(engine_bench SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
    target_link_libraries(engine_bench PRIVATE ${BULLET_LIBRARIES})
    target_compile_definitions(engine_bench PRIVATE VELMORA_HAS_BULLET=1)
  endif()
endif()
