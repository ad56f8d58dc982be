// The host range inside the executable's own image, right after its
// headers: the editions' fixed addresses of code and data are the image's,
// as they are in the game. It is the first thing of the code section (the
// linker puts .init first), so that the host's own code lies above it.
asm(".section .init,\"ax\"\n"
    ".globl _host_range\n"
    "_host_range:\n"
    ".space 0x1500000 - 0x401000\n"
    ".text\n");
