/* The stb functions the renderer calls, compiled for the web build from Debian's headers. The
   desktop build links Debian's libstb, which holds these already. */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
