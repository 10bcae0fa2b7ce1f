#pragma once
// tinygltf as this library uses it: no image decoding or encoding (the render layer decodes
// textures itself, and two copies of stb_image in one program would clash), no external image
// loading (only the path is kept). Every file of this library includes tinygltf through here,
// so they all see the same declarations; ModelReader.cpp holds the implementation.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
