// Build step: appends the PDIF template block behind the program image of the executable
// named on the command line (ELF readers ignore what follows the image). An executable that
// already ends with the block is left as it is, so running the step twice appends once.
#include <cstdio>
#include <fstream>
#include <string>

#include "pcad/pdif_template.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: append_pdif_template EXECUTABLE\n");
        return 2;
    }
    std::string block = pdif_template_block();
    std::string tail;
    {
        std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
        if (!in) {
            std::perror(argv[1]);
            return 1;
        }
        std::streamoff size = in.tellg();
        auto wanted = static_cast<std::streamoff>(block.size());
        if (size >= wanted) {
            tail.resize(block.size());
            in.seekg(size - wanted);
            in.read(tail.data(), wanted);
        }
    }
    if (tail == block) return 0;
    std::ofstream out(argv[1], std::ios::binary | std::ios::app);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
