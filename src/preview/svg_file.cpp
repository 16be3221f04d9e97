// The SVG text of a preview, written through a buffer of its own: a drawing's strokes are most
// of the file, so points are formatted in place rather than through printf.
#include "preview/svg_file.h"

#include <algorithm>
#include <cstring>

#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "platform/codepage866.h"
#include "platform/dos_files.h"

namespace {

// Turns a preview's pen strokes, travel moves and figure lines into SVG text. After open_svg_file
// come begin_svg_document, one begin_svg_pen per pen with its strokes, and finish_svg_document;
// each step writes markup that the next one continues or closes. Shared state in svg records which
// group and stroke element are still open. Text gathers in a fixed buffer and goes to a temporary
// file, which takes the final name only when the document is complete. Travel moves arrive between
// strokes but belong in a layer of their own, so they are kept apart until the end.
constexpr std::size_t buffer_capacity = 1 << 16;
// Room that one point or one short element always finds before a flush is needed.
constexpr std::size_t element_room = 256;

// One file is written at a time. At most one layer and one stroke element are open, and a stroke's
// attribute text stays unfinished until end_svg_stroke closes it.
struct SvgFileState {
    StreamSlot stream;
    std::string final_name;
    std::string temporary_name;
    // Stays set from the first failed write, read or travel file opening until open_svg_file
    // clears it, so a caller may miss one result and still learn of the failure from a later one.
    bool failed = false;
    bool layer_open = false;
    bool stroke_open = false;
    bool dots = false;
    // Counts the points of the open stroke, so that end_svg_stroke can tell a stroke that never
    // moved.
    int32_t stroke_points = 0;
    Point stroke_start;
    int16_t pen = 0;
    // The travel layer comes after every pen's layer: its paths wait here, and beyond a few
    // megabytes (a drawing of millions of short strokes) in a work file beside the preview.
    std::string travel;
    bool travel_path_open = false;
    StreamSlot travel_stream;
    std::string travel_file_name;
    // Where the figures go: under the sheet, in the viewer's axes (y downwards).
    double text_left = 0;
    double text_top = 0;
    double row_height = 5;
    // Bytes waiting in buffer, not yet handed to the stream.
    std::size_t length = 0;
    char buffer[buffer_capacity];
};
SvgFileState svg;

int flush_buffer() {
    if (svg.failed) return 0;
    std::size_t length = svg.length;
    svg.length = 0;
    if (length != 0 && !write_block(svg.buffer, 1, length, svg.stream)) svg.failed = true;
    return svg.failed ? 0 : 1;
}

char* room(std::size_t bytes) {
    if (svg.length + bytes > buffer_capacity) flush_buffer();
    return svg.buffer + svg.length;
}

void put_text(const char* text, std::size_t length) {
    while (length > 0) {
        std::size_t part = std::min(length, buffer_capacity / 2);
        std::memcpy(room(part), text, part);
        svg.length += part;
        text += part;
        length -= part;
    }
}

void put(const char* text) { put_text(text, std::strlen(text)); }
void put(const std::string& text) { put_text(text.data(), text.size()); }

// Millimetres from micrometres: the whole part, then up to three decimals without trailing
// zeros. Returns the end of what was written.
char* put_millimetres(char* out, int64_t micrometres) {
    uint64_t magnitude = static_cast<uint64_t>(micrometres);
    if (micrometres < 0) {
        *out++ = '-';
        // Negated as unsigned, which holds even for the lowest 64-bit value. As an example, -25400
        // gives the magnitude 25400 and the text -25.4.
        magnitude = 0 - magnitude;
    }
    uint64_t whole = magnitude / 1000;
    auto fraction = static_cast<unsigned>(magnitude % 1000);
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are copied back in reverse. The loop runs at least once, so
    // 500 micrometres become 0.5 with its leading zero.
    do {
        digits[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (count > 0) *out++ = digits[--count];
    if (fraction != 0) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + fraction / 100);
        // Each further decimal is written only while something remains: 1050 leaves the fraction
        // 50, which writes 0, then 5, then stops, giving 1.05.
        fraction %= 100;
        if (fraction != 0) {
            *out++ = static_cast<char>('0' + fraction / 10);
            fraction %= 10;
            if (fraction != 0) *out++ = static_cast<char>('0' + fraction);
        }
    }
    return out;
}

void put_millimetres(int64_t micrometres) {
    char* out = room(32);
    svg.length = static_cast<std::size_t>(put_millimetres(out, micrometres) - svg.buffer);
}

// "x,y" of a point.
void put_point(const Point& point) {
    // A 64-bit value takes at most 21 characters here (sign, 16 whole digits, point, three
    // decimals), so two of them and the comma need 43.
    char* out = room(48);
    out = put_millimetres(out, point.x);
    *out++ = ',';
    out = put_millimetres(out, point.y);
    svg.length = static_cast<std::size_t>(out - svg.buffer);
}

// Figures of the layout (rows, marks) are reals in millimetres.
std::string millimetres_of(double millimetres) {
    // The clamp keeps the conversion to an integer defined and the text within its array. Parts of
    // a micrometre are dropped, not rounded.
    double micrometres = std::clamp(millimetres * 1000.0, -2.0e9, 2.0e9);
    char text[32];
    char* end = put_millimetres(text, static_cast<int64_t>(micrometres));
    return std::string(text, end);
}

// Texts of the program are code page 866; the file is UTF-8 with the XML marks escaped.
std::string xml_text(const std::string& text) {
    // Conversion comes first, so the loop below sees UTF-8. All bytes of a multi-byte character
    // are 0x80 or above, match no case and pass through unchanged.
    std::string utf8 = cp866_to_utf8(text.c_str());
    std::string escaped;
    for (char c : utf8) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default:
            // Control characters are not allowed in XML text.
            if (static_cast<unsigned char>(c) < 0x20) escaped += ' ';
            else escaped += c;
        }
    }
    return escaped;
}

// Only the label is escaped; id goes into the attribute as it stands and must hold no XML marks.
std::string layer_attributes(const char* id, const std::string& label) {
    return std::string("id=\"") + id + "\" inkscape:groupmode=\"layer\" inkscape:label=\"" + xml_text(label) +
           "\"";
}

// A rectangle of the plotter's axes, in a layer that turns them over.
void put_rectangle(const SvgRectangle& r, const char* style) {
    put("<rect x=\"");
    put_millimetres(r.left);
    put("\" y=\"");
    put_millimetres(r.bottom);
    put("\" width=\"");
    // Widened before subtracting, since the distance between two 32-bit edges may not fit in 32
    // bits.
    put_millimetres(static_cast<int64_t>(r.right) - r.left);
    put("\" height=\"");
    put_millimetres(static_cast<int64_t>(r.top) - r.bottom);
    put("\" ");
    put(style);
    put("/>\n");
}

void end_layer() {
    // The stroke element lies inside the layer's group, so it has to be closed before the group
    // is.
    if (svg.stroke_open) end_svg_stroke();
    if (!svg.layer_open) return;
    put("</g>\n");
    svg.layer_open = false;
}

// Travel moves of one pen share a single path element; begin_svg_pen ends it, so the next pen's
// moves start another.
void end_travel_path() {
    if (!svg.travel_path_open) return;
    svg.travel += "\"/>\n";
    svg.travel_path_open = false;
}

constexpr std::size_t travel_kept_in_memory = 4 << 20;

void spill_travel() {
    if (svg.failed) return;
    if (!svg.travel_stream.is_open() && !open_file(svg.travel_stream, svg.travel_file_name.c_str(), "w+b")) {
        svg.failed = true;
        return;
    }
    // The text may be cut in the middle of a path. travel_path_open stays as it is, so the next
    // move continues that path in the emptied string, and put_travel joins the two halves again.
    if (!write_block(svg.travel.data(), 1, svg.travel.size(), svg.travel_stream)) svg.failed = true;
    svg.travel.clear();
}

// The travel layer's paths: what went to the work file first, then what is still here.
void put_travel() {
    if (svg.travel_stream.is_open() && !svg.failed) {
        // Spilling only appends, so the position is also the length of what was written. The seek
        // back to the start comes before the first read.
        long length = stream_position(svg.travel_stream);
        if (length < 0 || !seek_file(svg.travel_stream, 0, seek_start)) {
            svg.failed = true;
        } else {
            std::vector<char> block(buffer_capacity / 2);
            while (length > 0 && !svg.failed) {
                std::size_t part = std::min(block.size(), static_cast<std::size_t>(length));
                if (!read_block(block.data(), 1, part, svg.travel_stream)) svg.failed = true;
                else put_text(block.data(), part);
                length -= static_cast<long>(part);
            }
        }
    }
    put(svg.travel);
}

void forget_travel() {
    svg.travel.clear();
    svg.travel.shrink_to_fit();
    svg.travel_path_open = false;
    // Closed before it is removed, as an open file may refuse deletion.
    close_file(svg.travel_stream);
    if (!svg.travel_file_name.empty()) dos_remove(svg.travel_file_name.c_str());
}

void forget_file() {
    svg.final_name.clear();
    svg.temporary_name.clear();
}

}  // namespace

std::string millimetre_text(int32_t micrometres) {
    char text[32];
    char* end = put_millimetres(text, micrometres);
    return std::string(text, end);
}

bool svg_file_open() { return svg.stream.is_open(); }
bool svg_stroke_open() { return svg.stroke_open; }
const char* svg_file_name() { return svg.final_name.c_str(); }

int open_svg_file(const char* name) {
    // Drops whatever an unfinished preview left, while svg still holds that preview's names.
    abandon_svg_file();
    svg.final_name = name;
    // The work files lie in the directory of the final name, so finishing needs just a rename
    // within it.
    svg.temporary_name = std::string(name, dos_name_offset(name)) + "$PREVIEW.$WF";
    svg.travel_file_name = std::string(name, dos_name_offset(name)) + "$TRAVEL.$WF";
    svg.failed = false;
    svg.length = 0;
    svg.layer_open = false;
    svg.stroke_open = false;
    svg.pen = 0;
    // Called again now that the new travel name is set: this removes a work file of that name left
    // in this directory.
    forget_travel();
    if (!open_file(svg.stream, svg.temporary_name.c_str(), "wb")) {
        forget_file();
        return 0;
    }
    return 1;
}

int begin_svg_document(const SvgFrame& frame) {
    int64_t margin = 10000;
    int64_t left = std::min(frame.sheet.left, frame.window.left) - margin;
    int64_t right = std::max(frame.sheet.right, frame.window.right) + margin;
    int64_t top = std::max(frame.sheet.top, frame.window.top) + margin;
    int64_t drawing_bottom = std::min(frame.sheet.bottom, frame.window.bottom);
    // The figures' rows follow the width of the canvas, so that their lines fit across it.
    double width_mm = static_cast<double>(right - left) / 1000.0;
    // A sheet 200 mm wide with the window inside it gives a canvas of 220 mm and rows of 4 mm.
    // With five text rows and the sheet's bottom at 0, text_height is 24000 and the canvas bottom
    // -34000.
    svg.row_height = std::clamp(width_mm / 55.0, 3.0, 7.0);
    auto text_height = static_cast<int64_t>((frame.text_rows + 1) * svg.row_height * 1000.0);
    int64_t bottom = drawing_bottom - margin - text_height;
    svg.text_left = static_cast<double>(left + margin) / 1000.0;
    // The sign turns the plotter's upward y into the viewer's downward y. With the sheet's bottom
    // at 0 this is 5 mm, so the first baseline, one 4 mm row lower, stands at 9 mm.
    svg.text_top = static_cast<double>(-(drawing_bottom - margin / 2)) / 1000.0;

    put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");
    put("<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\" width=\"");
    put_millimetres(right - left);
    put("mm\" height=\"");
    put_millimetres(top - bottom);
    put("mm\" viewBox=\"");
    put_millimetres(left);
    put(" ");
    // The layers are mirrored by scale(1,-1), so the plotter's top edge becomes the smallest y the
    // viewer shows.
    put_millimetres(-top);
    put(" ");
    put_millimetres(right - left);
    put(" ");
    put_millimetres(top - bottom);
    put("\">\n<title>");
    put(xml_text(frame.title));
    put("</title>\n");

    put("<g ");
    put(layer_attributes("sheet", message_text(244)));
    put(" transform=\"scale(1,-1)\">\n");
    SvgRectangle canvas{static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right),
                        static_cast<int32_t>(top)};
    // Later elements cover earlier ones: the canvas has to come before the sheet, and the sheet
    // before the window's outline.
    put_rectangle(canvas, "fill=\"#e4e4e4\"");
    put_rectangle(frame.sheet, "fill=\"#ffffff\" stroke=\"#a0a0a0\" stroke-width=\"0.2\"");
    put_rectangle(frame.window,
                  "fill=\"none\" stroke=\"#707070\" stroke-width=\"0.25\" stroke-dasharray=\"2,1\"");
    put("</g>\n");
    // Flushed at once, so a file that can't be written is noticed before any stroke is drawn.
    return flush_buffer();
}

int begin_svg_pen(int16_t pen, int32_t width) {
    // Ends the previous pen's stroke and group; groups of different pens must not nest, or one
    // pen's colour and width would enclose another's.
    end_layer();
    end_travel_path();
    svg.pen = pen;
    char id[16];
    std::snprintf(id, sizeof id, "pen%i", static_cast<int>(pen));
    put("<g ");
    put(layer_attributes(id, text_format(message_text(245), static_cast<int>(pen))));
    put(" transform=\"scale(1,-1)\" fill=\"none\" stroke=\"");
    put(pen >= 1 && pen <= 24 ? pen_colours[pen - 1] : pen_colours[0]);
    put("\" stroke-width=\"");
    put_millimetres(width);
    put("\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n");
    svg.layer_open = true;
    return svg.failed ? 0 : 1;
}

// Leaves the element open at its first point. Dots use a path of zero-length lines, which the
// layer's round caps make visible: points 1,2 and 3,4 become M1,2h0M3,4h0. Other styles use a
// polyline, with dashes of 5000 and 2500 written as 5,2.5.
int start_svg_stroke(const Point& point, const StrokeStyle& style) {
    if (svg.stroke_open) end_svg_stroke();
    svg.dots = style.dots;
    if (style.dots) {
        put("<path d=\"M");
    } else {
        put("<polyline ");
        if (!style.dashes.empty()) {
            put("stroke-dasharray=\"");
            for (std::size_t i = 0; i < style.dashes.size(); ++i) {
                if (i != 0) put(",");
                put_millimetres(style.dashes[i]);
            }
            put("\" ");
        }
        put("points=\"");
    }
    put_point(point);
    if (style.dots) put("h0");
    svg.stroke_start = point;
    svg.stroke_points = 1;
    svg.stroke_open = true;
    return svg.failed ? 0 : 1;
}

int add_svg_point(const Point& point) {
    if (!svg.stroke_open) return start_svg_stroke(point, StrokeStyle{});
    // Room is checked once for the whole point, so the characters below go straight into the
    // buffer.
    if (svg.length + element_room > buffer_capacity && !flush_buffer()) return 0;
    char* out = svg.buffer + svg.length;
    *out++ = svg.dots ? 'M' : ' ';
    out = put_millimetres(out, point.x);
    *out++ = ',';
    out = put_millimetres(out, point.y);
    if (svg.dots) {
        *out++ = 'h';
        *out++ = '0';
    }
    svg.length = static_cast<std::size_t>(out - svg.buffer);
    ++svg.stroke_points;
    return 1;
}

int end_svg_stroke() {
    if (!svg.stroke_open) return 1;
    // A pen that goes down and up in one place leaves a dot: two equal points, whose round
    // caps every viewer draws.
    if (!svg.dots && svg.stroke_points == 1) {
        put(" ");
        put_point(svg.stroke_start);
    }
    put("\"/>\n");
    svg.stroke_open = false;
    return svg.failed ? 0 : 1;
}

void add_svg_travel(const Point& from, const Point& to) {
    if (from == to) return;
    if (!svg.travel_path_open) {
        svg.travel += "<path d=\"";
        svg.travel_path_open = true;
    } else {
        svg.travel += ' ';
    }
    // Four numbers of at most 21 characters and four marks make 88.
    char text[112];
    char* out = text;
    *out++ = 'M';
    out = put_millimetres(out, from.x);
    *out++ = ',';
    out = put_millimetres(out, from.y);
    *out++ = 'L';
    out = put_millimetres(out, to.x);
    *out++ = ',';
    out = put_millimetres(out, to.y);
    svg.travel.append(text, out);
    if (svg.travel.size() > travel_kept_in_memory) spill_travel();
}

// Closes the last pen's layer, adds the travel and figures layers, then puts the file in place.
// Write failures on the way are collected in svg.failed and show at the flush.
int finish_svg_document(const std::vector<SvgTextLine>& lines) {
    end_layer();
    end_travel_path();
    put("<g ");
    put(layer_attributes("travel", message_text(243)));
    put(" transform=\"scale(1,-1)\" fill=\"none\" stroke=\"#7f9fcf\" stroke-width=\"0.15\" "
        "stroke-dasharray=\"0.15,0.6\" stroke-linecap=\"round\">\n");
    put_travel();
    put("</g>\n");
    forget_travel();

    // This layer is not mirrored, or its letters would stand upside down; its positions are
    // therefore in the viewer's axes.
    put("<g ");
    put(layer_attributes("figures", message_text(248)));
    std::string size = millimetres_of(svg.row_height * 0.7);
    put(" font-family=\"monospace\" font-size=\"" + size + "\" fill=\"#202020\">\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        double baseline = svg.text_top + static_cast<double>(i + 1) * svg.row_height;
        const SvgTextLine& line = lines[i];
        double text_x = svg.text_left + svg.row_height * 2;
        if (line.pen >= 1 && line.pen <= 24) {
            // A short sample in the pen's colour, ending at 1.5 row heights, before the text that
            // starts at 2. Lines with pen 0, such as the totals, get none.
            put("<line x1=\"" + millimetres_of(svg.text_left) + "\" y1=\"" +
                millimetres_of(baseline - svg.row_height * 0.25) + "\" x2=\"" +
                millimetres_of(svg.text_left + svg.row_height * 1.5) + "\" y2=\"" +
                millimetres_of(baseline - svg.row_height * 0.25) + "\" stroke=\"" + pen_colours[line.pen - 1] +
                "\" stroke-width=\"" + millimetres_of(svg.row_height * 0.3) + "\"/>\n");
        }
        put("<text x=\"" + millimetres_of(text_x) + "\" y=\"" + millimetres_of(baseline) +
            "\" xml:space=\"preserve\">" + xml_text(line.text) + "</text>\n");
    }
    put("</g>\n</svg>\n");
    if (!flush_buffer()) {
        abandon_svg_file();
        return 0;
    }
    // Closing comes before the rename and is checked too, so the final name is never given to a
    // file whose closing failed.
    if (!close_file(svg.stream)) {
        abandon_svg_file();
        return 0;
    }
    if (!rename_or_report(svg.temporary_name.c_str(), svg.final_name.c_str())) {
        dos_remove(svg.temporary_name.c_str());
        svg.temporary_name.clear();
        return 0;
    }
    // The temporary name no longer belongs to this preview; emptied, it gives a later
    // abandon_svg_file nothing to remove. final_name stays, so svg_file_name still answers after
    // success.
    svg.temporary_name.clear();
    return 1;
}

// Usable in any state, also before a first file: empty names skip the removals. Text still in the
// buffer is not written, and open_svg_file resets its length.
void abandon_svg_file() {
    forget_travel();
    svg.stroke_open = false;
    svg.layer_open = false;
    close_file(svg.stream);
    if (!svg.temporary_name.empty()) dos_remove(svg.temporary_name.c_str());
    forget_file();
}
