#include "files/file_services.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/dos_files.h"
#include "platform/memory_figures.h"

StreamSlot input_stream;
StreamSlot output_stream;
StreamSlot report_stream;

namespace {
void unreported_text(const char*, const char*) {}
void unreported_message(const char*, int) {}
}  // namespace

// Constant-initialized, so that the installation by the reporting at start-up is never undone.
FileFailureReporting file_failure_reporting = {unreported_text, unreported_message};
StreamSlot element_stream;
StreamSlot segment_stream;
StreamSlot reorder_stream;

namespace {

// The names under which the open streams were opened, as the callers spelled them, and the
// buffer each binary stream was given (released after its close).
struct OpenFileEntry {
    std::string name;
    char* buffer = nullptr;
};
struct FileNameTable {
    std::map<std::FILE*, OpenFileEntry> names;
};
FileNameTable file_name_table;

// Binary streams carry whole drawings (input, work files, output): a large buffer moves them in
// few system calls. The stream library's own choice is the file system's block, 4 KB.
constexpr std::size_t binary_buffer_size = 65536;

// Text streams: "\n" goes out as CR LF, and CR LF or LF comes in as "\n". The cookie stream is
// unbuffered, so its position is always the position in the file itself.
struct TextStream {
    std::FILE* file;
};

ssize_t text_read(void* cookie, char* buffer, size_t size) {
    std::FILE* file = static_cast<TextStream*>(cookie)->file;
    size_t count = 0;
    while (count < size) {
        int c = std::fgetc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::fgetc(file);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (count == 0 && std::ferror(file)) return -1;
    return static_cast<ssize_t>(count);
}

ssize_t text_write(void* cookie, const char* buffer, size_t size) {
    std::FILE* file = static_cast<TextStream*>(cookie)->file;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (buffer[i] != '\n') continue;
        if (std::fwrite(buffer + start, 1, i - start, file) != i - start) return -1;
        if (std::fwrite("\r\n", 1, 2, file) != 2) return -1;
        start = i + 1;
    }
    if (std::fwrite(buffer + start, 1, size - start, file) != size - start) return -1;
    // Each write reaches the file at once, so a reader of a file still open for writing (the
    // run report, shown while it stays open across runs) sees every line.
    if (std::fflush(file) != 0) return -1;
    return static_cast<ssize_t>(size);
}

int text_seek(void* cookie, off64_t* position, int origin) {
    std::FILE* file = static_cast<TextStream*>(cookie)->file;
    if (fseeko(file, *position, origin) != 0) return -1;
    *position = ftello(file);
    return *position < 0 ? -1 : 0;
}

int text_close(void* cookie) {
    auto* text = static_cast<TextStream*>(cookie);
    int result = std::fclose(text->file);
    std::free(text);
    return result;
}

std::FILE* open_text_stream(std::FILE* file, bool writing) {
    auto* text = static_cast<TextStream*>(std::malloc(sizeof(TextStream)));
    if (!text) {
        std::fclose(file);
        errno = ENOMEM;
        return nullptr;
    }
    text->file = file;
    cookie_io_functions_t functions{text_read, text_write, text_seek, text_close};
    std::FILE* stream = fopencookie(text, writing ? "w" : "r", functions);
    if (!stream) {
        int saved = errno;
        text_close(text);
        errno = saved;
        return nullptr;
    }
    setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// Opens a DOS name: reading and updating look the name up case-insensitively, creating keeps it.
std::FILE* open_host_file(const char* name, const char* mode) {
    bool text = std::strchr(mode, 't') != nullptr;
    std::string host_mode;
    for (const char* p = mode; *p; ++p)
        if (*p != 't' && *p != 'b') host_mode += *p;
    host_mode += 'b';
    std::string path = mode[0] == 'r' ? host_path(name) : host_path_for_create(name);
    std::FILE* file = std::fopen(path.c_str(), host_mode.c_str());
    if (!file) return nullptr;
    if (!text) return file;
    return open_text_stream(file, mode[0] != 'r');
}

void report_system_error(const char* name, int error_number) {
    file_failure_reporting.report_text(name, system_error_text(error_number));
}

const char* name_of(std::FILE* stream) {
    auto entry = file_name_table.names.find(stream);
    return entry == file_name_table.names.end() ? "" : entry->second.name.c_str();
}

// Text streams are unbuffered on purpose (each write reaches the file at once); a binary
// stream without room for its large buffer keeps the library's own.
char* give_large_buffer(std::FILE* stream, const char* mode) {
    if (std::strchr(mode, 't') != nullptr) return nullptr;
    auto* buffer = static_cast<char*>(std::malloc(binary_buffer_size));
    if (!buffer) return nullptr;
    if (std::setvbuf(stream, buffer, _IOFBF, binary_buffer_size) != 0) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

void pen_file_name(char* buffer, std::size_t size, const char* format, int16_t pen) {
    std::snprintf(buffer, size, format, static_cast<int>(pen));
}

}  // namespace

int open_file(StreamSlot& slot, const char* name, const char* mode) {
    if (slot.is_open() && !close_file(slot)) return 0;
    errno = 0;
    std::FILE* stream = open_host_file(name, mode);
    if (!stream) {
        int error_number = errno;
        // A missing directory is "Path not found", as DOS tells it apart from a missing file.
        std::size_t name_offset = dos_name_offset(name);
        if (error_number == ENOENT && name_offset > 0) {
            std::string directory(name, name_offset);
            struct stat info;
            if (stat(host_path(directory.c_str()).c_str(), &info) != 0) error_number = ENOTDIR;
        }
        report_system_error(name, error_number);
        return 0;
    }
    slot.stream = stream;
    OpenFileEntry& entry = file_name_table.names[stream];
    entry.name = name;
    entry.buffer = give_large_buffer(stream, mode);
    return 1;
}

int close_file(StreamSlot& slot) {
    if (!slot.is_open()) return 1;
    std::FILE* stream = slot.stream;
    std::string name;
    char* buffer = nullptr;
    auto entry = file_name_table.names.find(stream);
    if (entry != file_name_table.names.end()) {
        name = std::move(entry->second.name);
        buffer = entry->second.buffer;
        file_name_table.names.erase(entry);
    }
    slot.stream = nullptr;
    errno = 0;
    int closed = std::fclose(stream);
    int error_number = errno;
    // The stream wrote its last bytes from this buffer while it closed.
    std::free(buffer);
    if (closed != 0) {
        report_system_error(name.c_str(), error_number);
        return 0;
    }
    return 1;
}

int open_pen_element_file(int16_t pen, const char* mode) {
    char name[16];
    pen_file_name(name, sizeof name, "TR%i.$WF", pen);
    return open_file(element_stream, name, mode);
}

int open_pen_segment_file(int16_t pen, const char* mode) {
    char name[16];
    pen_file_name(name, sizeof name, "SG%i.$WF", pen);
    return open_file(segment_stream, name, mode);
}

int delete_pen_files(int16_t pen) {
    close_file(segment_stream);
    close_file(element_stream);
    char name[16];
    pen_file_name(name, sizeof name, "TR%i.$WF", pen);
    dos_remove(name);
    pen_file_name(name, sizeof name, "SG%i.$WF", pen);
    dos_remove(name);
    return 1;
}

int read_block(void* buffer, std::size_t size, std::size_t count, StreamSlot& slot) {
    if (count == 0 || size == 0) return 1;
    if (slot.is_open() && std::fread(buffer, size, count, slot.stream) == count) return 1;
    file_failure_reporting.report_message_number(stream_file_name(slot), 172);
    return 0;
}

int write_block(const void* buffer, std::size_t size, std::size_t count, StreamSlot& slot) {
    if (count == 0 || size == 0) return 1;
    if (slot.is_open() && std::fwrite(buffer, size, count, slot.stream) == count) return 1;
    file_failure_reporting.report_message_number(stream_file_name(slot), 171);
    return 0;
}

int seek_file(StreamSlot& slot, long offset, int origin) {
    if (!slot.is_open()) {
        file_failure_reporting.report_text(nullptr, system_error_text(EBADF));
        return 0;
    }
    errno = 0;
    if (std::fseek(slot.stream, offset, origin) == 0) return 1;
    report_system_error(stream_file_name(slot), errno);
    return 0;
}

int check_stream_error(StreamSlot& slot) {
    if (!slot.is_open() || !std::ferror(slot.stream)) return 1;
    report_system_error(stream_file_name(slot), errno);
    return 0;
}

int filerdwr_huge(int direction, void* block, std::size_t size, uint32_t count, StreamSlot& slot) {
    // The staging buffer is what a 16-bit near heap would give: its free room less 500 bytes,
    // and never more than 64 KB.
    uint32_t free_near = memory_figures.free_near_heap;
    std::size_t staging_size = free_near > 500 ? free_near - 500 : 0;
    if (staging_size > 0xFFFF) staging_size = 0xFFFF;
    std::size_t per_pass = size ? staging_size / size : 0;
    if (per_pass == 0) {
        file_failure_reporting.report_text(nullptr, "FILERDWR_HUGE Error");
        return 0;
    }
    BlockSlot staging;
    if (!alloc_block(staging, staging_size)) return 0;
    auto* position = static_cast<unsigned char*>(block);
    uint32_t left = count;
    int result = 1;
    while (left > 0) {
        std::size_t records = left < per_pass ? left : per_pass;
        std::size_t bytes = records * size;
        if (direction == 0) {
            if (!read_block(staging.block, size, records, slot)) {
                result = 0;
                break;
            }
            std::memcpy(position, staging.block, bytes);
        } else {
            std::memcpy(staging.block, position, bytes);
            if (!write_block(staging.block, size, records, slot)) {
                result = 0;
                break;
            }
        }
        position += bytes;
        left -= static_cast<uint32_t>(records);
    }
    free_block(staging);
    return result;
}

int alloc_block(BlockSlot& slot, std::size_t size) {
    free_block(slot);
    void* block = std::malloc(size ? size : 1);
    if (!block) {
        file_failure_reporting.report_text(nullptr, system_error_text(ENOMEM));
        return 0;
    }
    slot.block = block;
    slot.size = size;
    return 1;
}

void free_block(BlockSlot& slot) {
    std::free(slot.block);
    slot.block = nullptr;
    slot.size = 0;
}

int delete_matching_files(const char* pattern) {
    char path[80];
    std::snprintf(path, sizeof path, "%s", pattern);
    std::size_t name_offset = dos_name_offset(path);
    // A numbered output extension: only NAME.P01 to NAME.P99 go, never NAME.P00, NAME.PEN or
    // NAME.PRN. The digits are looked for where the "??" stands in the found name's extension.
    const char* numbered = std::strstr(path, "P??");
    const char* pattern_dot = std::strrchr(path + name_offset, '.');
    bool guard = numbered != nullptr;
    std::size_t digits_in_extension = 0;
    std::size_t digits_in_path = 0;
    bool in_extension = guard && pattern_dot && numbered > pattern_dot;
    if (guard) {
        digits_in_path = static_cast<std::size_t>(numbered - path) + 1;
        if (in_extension) digits_in_extension = static_cast<std::size_t>(numbered - pattern_dot) + 1;
    }
    DosFindState search;
    std::string found;
    int deleted = 0;
    for (bool more = dos_find_first(path, search, found); more; more = dos_find_next(search, found)) {
        std::string target = std::string(path, name_offset) + found;
        if (guard) {
            const char* digits;
            if (in_extension) {
                const char* found_dot = std::strrchr(found.c_str(), '.');
                if (!found_dot) continue;
                std::size_t extension_length = std::strlen(found_dot);
                if (digits_in_extension >= extension_length) continue;
                digits = found_dot + digits_in_extension;
            } else {
                if (digits_in_path >= target.size()) continue;
                digits = target.c_str() + digits_in_path;
            }
            bool both_digits = digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' &&
                               digits[1] <= '9';
            if (!both_digits || std::atoi(digits) == 0) continue;
        }
        if (dos_remove(target.c_str()) == 0) ++deleted;
    }
    return deleted;
}

const char* stream_file_name(const StreamSlot& slot) {
    return slot.is_open() ? name_of(slot.stream) : "";
}

long stream_position(const StreamSlot& slot) {
    return slot.is_open() ? std::ftell(slot.stream) : -1;
}

void zero_point(Point& point) {
    point.x = 0;
    point.y = 0;
}

void copy_point(Point& destination, const Point& source) { destination = source; }

int32_t point_distance(const Point& a, const Point& b) {
    // The differences are 32-bit, as the geometry code keeps them.
    auto dx = static_cast<int32_t>(static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x));
    auto dy = static_cast<int32_t>(static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y));
    double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (distance >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(distance);
}
