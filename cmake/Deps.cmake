# Every outside library, found once here and exposed as a target named sd::<what>.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(glm REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(TBB REQUIRED)
find_package(SDL2 REQUIRED)
find_package(Bullet REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

add_library(sd_dep_glm INTERFACE)
target_link_libraries(sd_dep_glm INTERFACE glm::glm)
target_compile_definitions(sd_dep_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
add_library(sd::glm ALIAS sd_dep_glm)

add_library(sd_dep_bullet INTERFACE)
target_include_directories(sd_dep_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(sd_dep_bullet INTERFACE ${BULLET_LIBRARIES})
add_library(sd::bullet ALIAS sd_dep_bullet)

add_library(sd_dep_sdl2 INTERFACE)
target_link_libraries(sd_dep_sdl2 INTERFACE SDL2::SDL2)
add_library(sd::sdl2 ALIAS sd_dep_sdl2)

# tinygltf is a header-only single file; one .cpp of ours holds its implementation.
find_path(TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
add_library(sd_dep_tinygltf INTERFACE)
target_include_directories(sd_dep_tinygltf SYSTEM INTERFACE ${TINYGLTF_INCLUDE_DIR})
target_link_libraries(sd_dep_tinygltf INTERFACE nlohmann_json::nlohmann_json PkgConfig::STB)
add_library(sd::tinygltf ALIAS sd_dep_tinygltf)

# assimp reads the model formats that are not glTF or OBJ (FBX, Collada, .x, 3DS, ...).
find_package(assimp CONFIG REQUIRED)
add_library(sd_dep_assimp INTERFACE)
target_link_libraries(sd_dep_assimp INTERFACE assimp::assimp)
add_library(sd::assimp ALIAS sd_dep_assimp)
