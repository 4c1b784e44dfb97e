/* The stb functions the renderer calls, compiled for the web build from Debian's headers. The
   desktop build links Debian's libstb, which holds these already. */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

/* The UI's pictures are PNG files; the page carries no other decoder. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
