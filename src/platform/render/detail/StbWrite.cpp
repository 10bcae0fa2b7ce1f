// The one home of stb_image_write's implementation (screenshots).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
