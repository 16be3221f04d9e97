/*
 * Turns the two sides of a preview test into data that can be compared. HpglPlotter replays HP-GL
 * text while it is being constructed, and read_svg_preview parses an SVG file into layers, from
 * which pen_strokes picks the pens. Both end as PenStrokes, so stroke_difference can take one as
 * expected and the other as actual and answer with a message, empty when they agree.
 * preview_configuration and preview_pen_table stand at the other end: they build the configuration
 * text and the pen table bytes for a test.
 */
#pragma once
// What the preview tests read back: the strokes an HP plotter draws from an HP-GL file, and the
// strokes, travel and texts of a preview's SVG file (parsed with tinyxml2), both in
// micrometres on the plotter's axes.
#include <tinyxml2.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace preview_test {

struct PlotPoint {
    double x = 0;
    double y = 0;
};
using Stroke = std::vector<PlotPoint>;
// Strokes by pen, in the order they are drawn.
using PenStrokes = std::map<int, std::vector<Stroke>>;

// A move of 1000 units is therefore 24,880 micrometres, or 24.88 mm.
constexpr double plotter_unit = 24.88;  // micrometres per HP-GL plotter unit

inline double distance(const PlotPoint& a, const PlotPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The sum starts at the second point, so an empty stroke and a dot of one point both have length
// 0.
inline double stroke_length(const Stroke& stroke) {
    double length = 0;
    for (std::size_t i = 1; i < stroke.size(); ++i) length += distance(stroke[i - 1], stroke[i]);
    return length;
}

// Configuration: English or Russian, Disk, one file for all pens, Absolute, HP units for
// HP-GL output (full steps for AP), record length 80, metric A4, HP 75xx input in plotter
// units. text_vectorizing and optimization take the file's values (0 yes / 0 fast).
inline std::string preview_configuration(int language, int output_format, int text_vectorizing,
                                         int optimization = 0, int output_device = 1, int separate = 1) {
    // Formats 1 and 2 are the HP-GL ones; they get unit value 2 in the line below, any other
    // format gets 3.
    bool hpgl = output_format == 1 || output_format == 2;
    std::ostringstream text;
    // The values are positional and separated by single blanks, so a value added, dropped or moved
    // here shifts the meaning of those after it. Lines end in CR LF.
    text << "DXCFG_V1 " << language << " 0 " << output_device << " 2 " << output_format << ' ' << separate
         << " 0 " << (hpgl ? 2 : 3) << " 0 " << optimization << ' ' << text_vectorizing
         << " 80 1 0 3 0 1 1 1 0 1 0\r\n"
         << "SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n";
    return text.str();
}

// The defaults are what a pen gets when the test does not list it: output pen -1, width 0 and
// speed 0.
struct PenSetting {
    int output_pen = -1;
    uint16_t width = 0;  // micrometres
    uint8_t speed = 0;   // percent
};

// A pen table with one record for (input 2, output_format): input pen n as given.
inline std::string preview_pen_table(int output_format, const std::map<int, PenSetting>& pens) {
    // The sizes are fixed: 16 bytes of header, 2 bytes for the format pair, then 25 pens of 6
    // bytes each, 168 bytes in all.
    std::string bytes = "DRAVINOX_TOL_V1\n";
    bytes.push_back(2);
    bytes.push_back(static_cast<char>(output_format));
    // Pens 0 to 24 are all written, listed or not, because a record is found by its position
    // alone. A key outside that range in the map is ignored.
    for (int pen = 0; pen < 25; ++pen) {
        PenSetting setting;
        auto found = pens.find(pen);
        if (found != pens.end()) setting = found->second;
        // Output pen -1 becomes the byte 0xFF. The width follows low byte first: 300 micrometres
        // is 0x012C and is written as 2C 01.
        bytes.push_back(static_cast<char>(setting.output_pen));
        bytes.push_back(static_cast<char>(setting.width & 0xFF));
        bytes.push_back(static_cast<char>(setting.width >> 8));
        bytes.push_back(static_cast<char>(setting.speed));
        // Two zero bytes fill the record up to 6 bytes.
        bytes.append(2, '\0');
    }
    return bytes;
}

// An HP plotter reading an HP-GL file as the writer writes it (absolute coordinates): it draws
// while the pen is down; an arc goes from where the pen stands through the sweep sent, in
// equal chords of at most the chord angle sent (0.5 to 180 degrees, 5 when none is sent).
class HpglPlotter {
public:
    // The whole text is read here, and the accessors return only what was gathered, so the text
    // has to live no longer than this call.
    explicit HpglPlotter(const std::string& text) : text_(text) { run(); }
    const PenStrokes& strokes() const { return strokes_; }
    // The last IW with its four corners, in plotter units.
    const std::vector<double>& window() const { return window_; }
    // Commands that were not understood, for the test's message.
    const std::string& unknown() const { return unknown_; }

private:
    // Each round takes an escape sequence, a separator or a two-letter command with its numbers.
    // Since numbers() stops at the first character that cannot belong to a number, commands need
    // no semicolon between them.
    void run() {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\x1b') {
                // An escape sequence is skipped through its colon; without a colon the rest of the
                // text is skipped.
                std::size_t end = text_.find(':', at_);
                at_ = end == std::string::npos ? text_.size() : end + 1;
                continue;
            }
            if (c == ';' || std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
                continue;
            }
            // A single character left at the end cannot be a command.
            if (at_ + 1 >= text_.size()) break;
            std::string command = text_.substr(at_, 2);
            at_ += 2;
            // Label text runs to the ETX character and must be jumped over whole, or its letters
            // would be executed as commands.
            if (command == "LB") {
                std::size_t end = text_.find('\x03', at_);
                at_ = end == std::string::npos ? text_.size() : end + 1;
                continue;
            }
            execute(command, numbers());
        }
        // A text that ends with the pen still down would otherwise lose its last stroke.
        end_stroke();
    }

    // Reads numbers from at_ on, separated by commas or blanks, and leaves at_ on the first
    // character after them. A command without numbers gives an empty list.
    std::vector<double> numbers() {
        std::vector<double> values;
        for (;;) {
            while (at_ < text_.size() && (text_[at_] == ',' || text_[at_] == ' ')) ++at_;
            if (at_ >= text_.size()) break;
            char c = text_[at_];
            if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')) break;
            char* end = nullptr;
            values.push_back(std::strtod(text_.c_str() + at_, &end));
            at_ = static_cast<std::size_t>(end - text_.c_str());
        }
        return values;
    }

    // Files the stroke under the current pen, and only while down_ is still true. Callers must
    // therefore call it before they change down_ or pen_; otherwise the stroke is dropped or goes
    // to the wrong pen.
    void end_stroke() {
        if (down_ && !stroke_.empty()) strokes_[pen_].push_back(stroke_);
        stroke_.clear();
    }

    // The position stays in plotter units, as later arcs need it, while the stroke gets
    // micrometres. With the pen up only the position changes.
    void go(double x, double y) {
        x_ = x;
        y_ = y;
        if (down_) stroke_.push_back(PlotPoint{x * plotter_unit, y * plotter_unit});
    }

    void execute(const std::string& command, const std::vector<double>& values) {
        if (command == "SP") {
            end_stroke();
            down_ = false;
            // SP without a number selects pen 0.
            pen_ = values.empty() ? 0 : static_cast<int>(values[0]);
        } else if (command == "PU") {
            end_stroke();
            down_ = false;
            // The pen is already up here, so the pairs only move it. An odd last value is ignored,
            // here as in PD and PA.
            for (std::size_t i = 0; i + 1 < values.size(); i += 2) go(values[i], values[i + 1]);
        } else if (command == "PD") {
            // Only the change from up to down starts a stroke, at the place where the pen stands;
            // a second PD carries on with the same one. PD followed directly by PU leaves a stroke
            // of one point, a dot.
            if (!down_) {
                down_ = true;
                stroke_.push_back(PlotPoint{x_ * plotter_unit, y_ * plotter_unit});
            }
            for (std::size_t i = 0; i + 1 < values.size(); i += 2) go(values[i], values[i + 1]);
        } else if (command == "PA") {
            for (std::size_t i = 0; i + 1 < values.size(); i += 2) go(values[i], values[i + 1]);
        } else if (command == "AA" && values.size() >= 3) {
            double cx = values[0], cy = values[1], sweep = values[2];
            double chord = values.size() >= 4 ? values[3] : 5;
            chord = chord < 0.5 ? 0.5 : chord > 180 ? 180 : chord;
            // Radius and start angle are taken before the loop, because go() moves x_ and y_ with
            // every chord.
            double radius = std::hypot(x_ - cx, y_ - cy);
            double start = std::atan2(y_ - cy, x_ - cx);
            // The small subtraction keeps a quotient that rounding lifts just above a whole number
            // from adding a chord. A sweep of 90 at chord angle 5 gives 18 chords; a sweep of 0
            // gives 0, raised to 1 below.
            int chords = static_cast<int>(std::ceil(std::fabs(sweep) / chord - 1e-9));
            if (chords < 1) chords = 1;
            for (int i = 1; i <= chords; ++i) {
                // Each angle is counted from the start instead of from the previous point, so
                // rounding does not add up and the last chord ends at the full sweep. The sign of
                // the sweep sets the direction.
                double angle = start + sweep * M_PI / 180.0 * i / chords;
                go(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
            }
        } else if (command == "IW") {
            if (values.size() == 4) window_ = values;
        } else if (command == "IN" || command == "PS" || command == "PT" ||
                   command == "VS" || command == "AS" || command == "FS" || command == "LT" ||
                   command == "DI" || command == "SI" || command == "SL" || command == "CS") {
            // No strokes.
        } else {
            unknown_ += command + " ";
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
    int pen_ = 0;
    bool down_ = false;
    double x_ = 0;
    double y_ = 0;
    Stroke stroke_;
    PenStrokes strokes_;
    std::vector<double> window_;
    std::string unknown_;
};

// "x,y x,y ..." in millimetres.
inline Stroke polyline_points(const char* text) {
    Stroke points;
    const char* p = text;
    char* end = nullptr;
    for (;;) {
        while (*p == ' ' || *p == ',') ++p;
        if (*p == '\0') break;
        double x = std::strtod(p, &end);
        if (end == p) break;
        p = end;
        while (*p == ',') ++p;
        double y = std::strtod(p, &end);
        if (end == p) break;
        p = end;
        points.push_back(PlotPoint{x * 1000.0, y * 1000.0});
    }
    return points;
}

// "Mx,yLx,y Mx,yLx,y" or "Mx,yh0Mx,yh0": one stroke per M.
inline std::vector<Stroke> path_strokes(const char* text) {
    std::vector<Stroke> strokes;
    const char* p = text;
    char* end = nullptr;
    while (*p) {
        char c = *p;
        if (c == 'M' || c == 'L') {
            ++p;
            double x = std::strtod(p, &end);
            p = end;
            while (*p == ',') ++p;
            double y = std::strtod(p, &end);
            p = end;
            if (c == 'M') strokes.emplace_back();
            // An L before the first M has no stroke to join and is ignored.
            if (!strokes.empty()) strokes.back().push_back(PlotPoint{x * 1000.0, y * 1000.0});
        } else if (c == 'h') {
            ++p;
            std::strtod(p, &end);
            p = end;
        } else {
            ++p;
        }
    }
    return strokes;
}

// One top-level group. The named strings repeat entries of attributes and are empty when the
// attribute is absent. The transform is kept as text and not applied, so strokes hold the
// coordinates as written in the group.
struct SvgLayer {
    std::map<std::string, std::string> attributes;
    std::string id;
    std::string label;
    std::string groupmode;
    std::string transform;
    std::string stroke;
    std::string stroke_width;
    std::vector<Stroke> strokes;
    std::vector<std::string> texts;
};

struct SvgPreview {
    bool parsed = false;
    std::string error;
    std::string width, height, view_box, title;
    std::vector<SvgLayer> layers;
    std::map<std::string, std::vector<std::map<std::string, std::string>>> rectangles;  // by layer id

    // The first layer with this id, or null. The pointer leads into layers, so it holds only while
    // this preview lives and its layers are not changed.
    const SvgLayer* layer(const std::string& id) const {
        for (const SvgLayer& layer : layers)
            if (layer.id == id) return &layer;
        return nullptr;
    }
    // "pen3" becomes pen 3; layers with other ids are left out. A pen layer without strokes still
    // gives an entry with an empty list, which stroke_difference treats like a missing pen.
    PenStrokes pen_strokes() const {
        PenStrokes strokes;
        for (const SvgLayer& layer : layers)
            if (layer.id.rfind("pen", 0) == 0) strokes[std::atoi(layer.id.c_str() + 3)] = layer.strokes;
        return strokes;
    }
};

// An absent attribute and an empty one both give an empty string; a test that must tell them apart
// looks in SvgLayer::attributes.
inline std::string attribute(const tinyxml2::XMLElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "";
}

// Everything is copied into strings, since the document and its pointers are gone on return. On
// failure parsed stays false and error says why.
inline SvgPreview read_svg_preview(const std::string& file_name) {
    SvgPreview preview;
    tinyxml2::XMLDocument document;
    if (document.LoadFile(file_name.c_str()) != tinyxml2::XML_SUCCESS) {
        preview.error = document.ErrorStr() ? document.ErrorStr() : "not parsed";
        return preview;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::string(root->Name()) != "svg") {
        preview.error = "no svg root";
        return preview;
    }
    preview.parsed = true;
    preview.width = attribute(root, "width");
    preview.height = attribute(root, "height");
    preview.view_box = attribute(root, "viewBox");
    if (const tinyxml2::XMLElement* title = root->FirstChildElement("title"); title && title->GetText())
        preview.title = title->GetText();
    for (const tinyxml2::XMLElement* group = root->FirstChildElement("g"); group;
         group = group->NextSiblingElement("g")) {
        SvgLayer layer;
        for (const tinyxml2::XMLAttribute* a = group->FirstAttribute(); a; a = a->Next())
            layer.attributes[a->Name()] = a->Value();
        layer.id = attribute(group, "id");
        layer.label = attribute(group, "inkscape:label");
        layer.groupmode = attribute(group, "inkscape:groupmode");
        layer.transform = attribute(group, "transform");
        layer.stroke = attribute(group, "stroke");
        layer.stroke_width = attribute(group, "stroke-width");
        // Only direct children are looked at; groups nested in this one are not entered.
        for (const tinyxml2::XMLElement* child = group->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            std::string name = child->Name();
            if (name == "polyline") {
                layer.strokes.push_back(polyline_points(attribute(child, "points").c_str()));
            } else if (name == "path") {
                // The loop runs over a finished vector that owns its points, so it does not depend
                // on the temporary attribute string.
                for (Stroke& stroke : path_strokes(attribute(child, "d").c_str())) layer.strokes.push_back(stroke);
            } else if (name == "text") {
                // A text element without text still adds an empty entry, so the number of texts
                // matches the number of elements.
                layer.texts.push_back(child->GetText() ? child->GetText() : "");
            } else if (name == "rect") {
                std::map<std::string, std::string> values;
                for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next())
                    values[a->Name()] = a->Value();
                // Rectangles of layers that share an id, or have none, are collected in one list.
                preview.rectangles[layer.id].push_back(values);
            }
        }
        preview.layers.push_back(layer);
    }
    return preview;
}

// Consecutive points closer than a micrometre are one: a plotter's dot is written as two
// equal points in one file and as one in the other.
inline Stroke without_repeats(const Stroke& stroke) {
    Stroke result;
    for (const PlotPoint& point : stroke)
        if (result.empty() || distance(result.back(), point) >= 1.0) result.push_back(point);
    return result;
}

// Empty when both draw the same strokes in the same order, pen by pen, every point within
// the tolerance; else where they first differ.
inline std::string stroke_difference(const PenStrokes& expected, const PenStrokes& actual, double tolerance) {
    std::ostringstream out;
    for (const auto& [pen, strokes] : expected) {
        auto found = actual.find(pen);
        // A pen missing from actual counts as 0 strokes. If 0 are expected too, the loop below
        // does not run and found is not dereferenced.
        std::size_t count = found == actual.end() ? 0 : found->second.size();
        if (count != strokes.size()) {
            out << "pen " << pen << ": " << strokes.size() << " strokes expected, " << count << " found";
            return out.str();
        }
        for (std::size_t s = 0; s < strokes.size(); ++s) {
            Stroke a = without_repeats(strokes[s]);
            Stroke b = without_repeats(found->second[s]);
            if (a.size() != b.size()) {
                out << "pen " << pen << " stroke " << s << ": " << a.size() << " points expected, " << b.size()
                    << " found, first at " << a[0].x << "," << a[0].y;
                return out.str();
            }
            for (std::size_t i = 0; i < a.size(); ++i) {
                // The tolerance is in micrometres, and a distance equal to it still passes.
                if (distance(a[i], b[i]) > tolerance) {
                    out << "pen " << pen << " stroke " << s << " point " << i << ": " << a[i].x << "," << a[i].y
                        << " expected, " << b[i].x << "," << b[i].y << " found";
                    return out.str();
                }
            }
        }
    }
    // The loop above visits expected pens only, so pens that appear only in actual are caught
    // here.
    for (const auto& [pen, strokes] : actual)
        if (!strokes.empty() && expected.find(pen) == expected.end())
            out << "pen " << pen << " is drawn but not expected";
    return out.str();
}

}  // namespace preview_test
