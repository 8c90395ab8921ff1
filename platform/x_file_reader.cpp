/*
 * Reads a DirectX .x model in its text form and flattens it into an XFileModel of materials,
 * shared vertices and per-material triangle index lists. Parser walks the text once, fails on the
 * first problem with a line-numbered message, and builds a Document tree of frames, meshes and
 * materials as written, with counts bounded by the bytes left in the file. Flattener then numbers
 * every material in the scene, resolves named references, and emits each mesh's faces as triangle
 * fans with vertices placed by the frame matrices. XFileReader::parse runs the two in that order,
 * and read loads a file and hands its text to parse.
 */
#include "platform/x_file_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace hc {

namespace {

// The fewest bytes one element of a list takes in text ("0;0;0;" for a vector, "3;0,0,0;" for a
// face), so that no count can promise more elements than the rest of the file holds.
constexpr std::size_t kVectorBytes = 6;
constexpr std::size_t kCoordsBytes = 4;
constexpr std::size_t kFaceBytes = 8;
// An index with its separator, such as "0,".
constexpr std::size_t kIndexBytes = 2;
constexpr std::size_t kMaterialBytes = 3;  // "{a}"
constexpr int kMaxWholeDigits = 18;        // fits 64 bits
// Fraction digits past the fifteenth are still read and counted against kMaxFractionDigits but add
// nothing to the value.
constexpr int kKeptFractionDigits = 15;
constexpr int kMaxFractionDigits = 64;
constexpr int kMaxExponent = 38;
// Checked after the exponent is applied, so "1e10" fails even though its digits and exponent are
// each in range.
constexpr float kMaxMagnitude = 1e9f;
// Only string() enforces this; skipBody passes over strings of any length.
constexpr std::size_t kMaxStringBytes = 1024;

// 10^-n, the scale of n fraction digits.
constexpr double kFractionScale[kKeptFractionDigits + 1] = {0.0, 0.1, 0.01, 0.001, 0.0001, 1e-5, 1e-6, 1e-7,
                                                            1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};

// Row-major, applied to row vectors, as the file writes it (translation in the last row).
struct Matrix {
    // Starts as identity, so a Frame with no FrameTransformMatrix leaves its meshes where the
    // parent puts them.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // An exact comparison: only a matrix that equals identity entry for entry counts, and only
    // then does add skip place.
    bool isIdentity() const {
        for (int i = 0; i < 16; ++i)
            if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
        return true;
    }
};

// a then b.
Matrix multiply(const Matrix& a, const Matrix& b) {
    // Every entry of r is overwritten below, so its identity default does not matter.
    Matrix r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            // r = a * b; with row vectors v * (a * b) applies a first, so multiply(local, parent)
            // moves a vertex by its own frame and then by the parent's.
            for (int k = 0; k < 4; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + col];
            r.m[row * 4 + col] = sum;
        }
    return r;
}

// A material as a mesh lists it: its own block, or a reference by name to one at the top of the file.
struct MaterialSlot {
    bool reference = false;
    // Position in the mesh's inlineMaterials, read only when reference is false.
    std::size_t inlineIndex = 0;
    // Filled only for references; matched against the names of materials at the top of the file.
    std::string name;
};

struct RawMesh {
    std::vector<float> positions;          // three a vertex
    // Prefix offsets into corners: faces of 3 and 4 corners give faceStart {0, 3, 7}, and an empty
    // vector means no faces were read.
    std::vector<std::uint32_t> faceStart;  // face f has corners[faceStart[f] .. faceStart[f + 1])
    std::vector<std::uint32_t> corners;
    bool hasNormals = false;
    std::vector<float> normals;                // three a normal
    // One normal index per entry of corners, so the same position c picks a corner's vertex and
    // its normal.
    std::vector<std::uint32_t> normalCorners;  // laid out as corners
    bool hasUvs = false;
    // Indexed by the vertex's position index, since textureCoords requires one pair per vertex.
    std::vector<float> uvs;  // two a vertex
    bool hasMaterialList = false;
    // One material slot per face after materialList, a single index having been spread over every
    // face.
    std::vector<std::uint32_t> faceMaterials;
    std::vector<XFileModel::Material> inlineMaterials;
    std::vector<MaterialSlot> slots;
    // Filled by Flattener::numberMaterials, one entry per entry of slots, holding the matching
    // index into XFileModel::materials.
    std::vector<std::uint32_t> sceneMaterial;  // per slot, once resolved

    std::size_t faceCount() const { return faceStart.empty() ? 0 : faceStart.size() - 1; }
};

struct Frame {
    Matrix local;
    bool hasMatrix = false;
    std::vector<RawMesh> meshes;
    std::vector<Frame> children;
};

struct Document {
    std::vector<XFileModel::Material> globalMaterials;
    std::vector<RawMesh> globalMeshes;
    std::vector<Frame> frames;
};

bool isDelimiter(char c) { return c == '{' || c == '}' || c == ';' || c == ',' || c == '"'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Parser {
public:
    // error is held by reference and written only through fail, so the caller sees the first
    // problem found.
    Parser(std::string_view text, std::string& error) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), error_(error) {}

    // Reads the header and then top-level objects until the end of the text; templates and unknown
    // objects are consumed and dropped, and an empty body after the header is a success.
    bool document(Document& doc) {
        if (!header()) return false;
        for (;;) {
            skipSpace();
            if (p_ == end_) return true;
            std::string_view id;
            if (!word(id)) return false;
            bool ok = true;
            if (id == "template") {
                ok = skipTemplate();
            } else if (id == "Frame") {
                doc.frames.emplace_back();
                ok = frame(doc.frames.back());
            } else if (id == "Mesh") {
                doc.globalMeshes.emplace_back();
                ok = mesh(doc.globalMeshes.back());
            } else if (id == "Material") {
                doc.globalMaterials.emplace_back();
                ok = material(doc.globalMaterials.back());
            } else {
                ok = skipObject();
            }
            if (!ok) return false;
        }
    }

    bool fail(const char* what) {
        // Keeps only the first message, so the failures that unwind through callers after it do
        // not overwrite where it happened.
        if (error_.empty()) {
            // The line is counted from the start of the text to where the parser stood when it
            // failed.
            int line = 1 + static_cast<int>(std::count(begin_, p_, '\n'));
            error_ = "line " + std::to_string(line) + ": " + what;
        }
        return false;
    }

private:
    const char* begin_;
    const char* p_;
    const char* end_;
    std::string& error_;
    // Brace nesting now open, raised by open and lowered by close; bounding it also bounds the
    // recursion of frame.
    int depth_ = 0;

    std::size_t bytesLeft() const { return static_cast<std::size_t>(end_ - p_); }

    // "xof ", a four-digit version, the format and the float size.
    bool header() {
        // The header is exactly sixteen bytes, such as "xof 0302txt 0032": magic, four version
        // digits, "txt " and the float size; binary and compressed forms are refused.
        if (bytesLeft() < 16 || std::memcmp(p_, "xof ", 4) != 0) return fail("not a DirectX file");
        for (int i = 4; i < 8; ++i)
            if (!isDigit(p_[i])) return fail("bad version");
        if (std::memcmp(p_ + 8, "txt ", 4) != 0) return fail("only the text form is read");
        if (std::memcmp(p_ + 12, "0032", 4) != 0 && std::memcmp(p_ + 12, "0064", 4) != 0) return fail("bad float size");
        p_ += 16;
        return true;
    }

    // Whitespace and comments ("//" or "#" to the end of the line).
    void skipSpace() {
        while (p_ < end_) {
            if (isSpace(*p_)) {
                ++p_;
            } else if (*p_ == '#' || (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                while (p_ < end_ && *p_ != '\n') ++p_;
            } else {
                break;
            }
        }
    }

    char peek() {
        skipSpace();
        // Returns '\0' at the end of the text, which callers treat as end of file since a NUL byte
        // never starts a token they accept.
        return p_ < end_ ? *p_ : '\0';
    }

    bool atWord() {
        char c = peek();
        // Any character other than a delimiter starts a word, so GUIDs in angle brackets and
        // template restrictions read as words too.
        return c != '\0' && !isDelimiter(c);
    }

    bool word(std::string_view& out) {
        // Skips leading space through atWord, then takes characters up to the next space or
        // delimiter.
        if (!atWord()) return fail("name expected");
        const char* start = p_;
        while (p_ < end_ && !isSpace(*p_) && !isDelimiter(*p_)) ++p_;
        out = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return true;
    }

    bool expect(char c, const char* what) {
        if (peek() != c) return fail(what);
        ++p_;
        return true;
    }

    bool separator() {
        char c = peek();
        if (c != ';' && c != ',') return fail("';' or ',' expected");
        ++p_;
        return true;
    }

    void optionalSeparator() {
        char c = peek();
        if (c == ';' || c == ',') ++p_;
    }

    bool open() {
        if (!expect('{', "'{' expected")) return false;
        // Counts the brace before checking, so the failing open still leaves depth_ raised; no
        // caller continues after a failure.
        if (++depth_ > XFileReader::kMaxDepth) return fail("nested too deep");
        return true;
    }

    bool close() {
        if (!expect('}', "'}' expected")) return false;
        --depth_;
        return true;
    }

    // After an object's identifier: its optional name and its opening brace.
    bool head(std::string* name) {
        if (atWord()) {
            std::string_view n;
            // Cannot fail, since atWord has just said a word starts here.
            word(n);
            if (name) *name = std::string(n);
        }
        return open();
    }

    // A number must end where a delimiter or space begins ("3.5" is no count, "1x" no number).
    bool numberEnds() {
        // Catches "3.5" given as a count, where unsignedNumber would stop at the '.', and trailing
        // letters such as "1x".
        if (p_ < end_ && !isSpace(*p_) && !isDelimiter(*p_)) return fail("malformed number");
        return true;
    }

    bool unsignedNumber(std::uint32_t& out) {
        skipSpace();
        std::uint64_t value = 0;
        int digits = 0;
        while (p_ < end_ && isDigit(*p_)) {
            // At most ten digits keep value within 64 bits, and the next check rejects values
            // above 32 bits, such as "4294967296".
            if (++digits > 10) return fail("number too long");
            value = value * 10 + static_cast<std::uint64_t>(*p_ - '0');
            ++p_;
        }
        if (digits == 0) return fail("number expected");
        if (value > 0xFFFFFFFFu) return fail("number too large");
        if (!numberEnds()) return false;
        out = static_cast<std::uint32_t>(value);
        // Every count and index must be followed by ';' or ','.
        return separator();
    }

    // A count of list elements, each taking at least elementBytes of the file.
    bool count(std::uint32_t& out, std::size_t elementBytes) {
        if (!unsignedNumber(out)) return false;
        // Divides instead of multiplying, so no product can overflow: with 100 bytes left a vertex
        // count above 16 fails before any memory is sized by it.
        if (out > bytesLeft() / elementBytes) return fail("count larger than the file");
        return true;
    }

    bool index(std::uint32_t& out, std::uint32_t limit) {
        if (!unsignedNumber(out)) return false;
        if (out >= limit) return fail("index out of range");
        return true;
    }

    // The whole part in a float, the fraction's first fifteen digits scaled in double and added, then
    // the exponent: the long-standing arithmetic of the loader, kept so that every value comes out as
    // before to the last bit.
    bool number(float& out) {
        skipSpace();
        bool negative = false;
        // The sign is held apart and applied last, so "-0" yields negative zero and "-" alone
        // fails below as "number expected".
        if (p_ < end_ && (*p_ == '-' || *p_ == '+')) negative = *p_++ == '-';
        std::uint64_t whole = 0;
        int wholeDigits = 0;
        while (p_ < end_ && isDigit(*p_)) {
            if (++wholeDigits > kMaxWholeDigits) return fail("number too long");
            whole = whole * 10 + static_cast<std::uint64_t>(*p_ - '0');
            ++p_;
        }
        // The whole part is capped at eighteen digits, so whole never wraps before it becomes a
        // float.
        float value = static_cast<float>(whole);
        int fractionDigits = 0;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            std::uint64_t fraction = 0;
            int kept = 0;
            while (p_ < end_ && isDigit(*p_)) {
                if (++fractionDigits > kMaxFractionDigits) return fail("number too long");
                if (kept < kKeptFractionDigits) {
                    fraction = fraction * 10 + static_cast<std::uint64_t>(*p_ - '0');
                    ++kept;
                }
                ++p_;
            }
            // For "12.5" fraction is 5, kept is 1 and the scale 0.1 adds 0.5 to 12; "5." keeps no
            // digits and the scale of 0.0 adds nothing.
            value += static_cast<float>(static_cast<double>(fraction) * kFractionScale[kept]);
        }
        // Either side of the point may be empty, as in ".5" or "5.", but not both.
        if (wholeDigits == 0 && fractionDigits == 0) return fail("number expected");
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            bool negativeExponent = false;
            if (p_ < end_ && (*p_ == '-' || *p_ == '+')) negativeExponent = *p_++ == '-';
            int exponent = 0, exponentDigits = 0;
            while (p_ < end_ && isDigit(*p_)) {
                if (++exponentDigits > 3) return fail("exponent too long");
                exponent = exponent * 10 + (*p_ - '0');
                ++p_;
            }
            // An exponent past 38 is refused before pow is called; an in-range exponent that still
            // gives too large a value fails at the magnitude check.
            if (exponentDigits == 0 || exponent > kMaxExponent) return fail("bad exponent");
            value *= std::pow(10.0f, static_cast<float>(negativeExponent ? -exponent : exponent));
        }
        // Written as a negated comparison so that an infinite or NaN result also fails.
        if (!(std::fabs(value) <= kMaxMagnitude)) return fail("number out of range");
        if (!numberEnds()) return false;
        // Traced for "-12.5e2": 12 plus 0.5, times 10^2, gives 1250, returned as -1250.
        out = negative ? -value : value;
        return separator();
    }

    // n numbers, then the separator of the element, which the last element of a list may leave out.
    bool numbers(float* out, int n) {
        for (int i = 0; i < n; ++i)
            if (!number(out[i])) return false;
        // A vertex reads "1;2;3;," as three numbers each ending in ';' and then the element's ','.
        optionalSeparator();
        return true;
    }

    bool string(std::string& out) {
        if (!expect('"', "'\"' expected")) return false;
        const char* start = p_;
        while (p_ < end_ && *p_ != '"') ++p_;
        if (p_ == end_) return fail("unterminated string");
        // The closing quote is found first, so an unterminated string is reported even when it
        // would also be too long.
        if (static_cast<std::size_t>(p_ - start) > kMaxStringBytes) return fail("string too long");
        // Characters are taken as written, with no escape handling; a quote always ends the
        // string.
        out.assign(start, p_);
        ++p_;
        return separator();
    }

    enum class Member { Named,
                        End,
                        Failed };

    // The next member of an object: a data object by its template name, or the object's end (its closing
    // brace read). References to other objects among the members are passed over.
    Member member(std::string_view& id) {
        for (;;) {
            const char c = peek();
            // The closing brace is consumed here, so a caller that receives End must not call
            // close again.
            if (c == '}') return close() ? Member::End : Member::Failed;
            if (c != '{') return word(id) ? Member::Named : Member::Failed;
            std::string ignored;
            if (!reference(ignored)) return Member::Failed;
        }
    }

    // Braces of an object we do not read, with all they hold; strings may hold braces.
    bool skipBody() {
        // Called just after head's open, so outer is the depth of the object being skipped and the
        // loop ends when its own brace closes.
        const int outer = depth_;
        while (depth_ >= outer) {
            char c = peek();
            if (c == '\0') return fail("unexpected end of file");
            if (c == '{') {
                if (!open()) return false;
            } else if (c == '}') {
                // Cannot fail, since peek has just seen the '}'.
                close();
                if (depth_ < outer) break;
            } else if (c == '"') {
                ++p_;
                while (p_ < end_ && *p_ != '"') ++p_;
                if (p_ == end_) return fail("unterminated string");
                ++p_;
            } else if (c == ';' || c == ',') {
                ++p_;
            } else {
                std::string_view ignored;
                word(ignored);
            }
        }
        return true;
    }

    bool skipObject() { return head(nullptr) && skipBody(); }

    // template Name { <GUID> members [restrictions] }: nothing in it matters to the meshes.
    bool skipTemplate() {
        if (!head(nullptr)) return false;
        for (;;) {
            char c = peek();
            if (c == '\0') return fail("unexpected end of file");
            if (c == '}') return close();
            // Templates only declare member types, so a brace or string here means the input is
            // not a template.
            if (c == '{') return fail("'{' in a template");
            if (c == '"') return fail("string in a template");
            if (c == ';' || c == ',') {
                ++p_;
            } else {
                std::string_view ignored;
                word(ignored);
            }
        }
    }

    // { name } or { name <GUID> }: a reference to an object elsewhere in the file.
    bool reference(std::string& name) {
        if (!open()) return false;
        std::string_view n;
        if (!word(n)) return false;
        name = std::string(n);
        // An optional second word, usually a GUID, is read and dropped.
        if (atWord()) word(n);
        return close();
    }

    bool frame(Frame& f) {
        if (!head(nullptr)) return false;
        for (;;) {
            std::string_view id;
            const Member next = member(id);
            // End means the frame's closing brace was consumed; Failed returns false with the
            // error already set.
            if (next != Member::Named) return next == Member::End;
            bool ok = true;
            if (id == "FrameTransformMatrix") {
                if (f.hasMatrix) return fail("second FrameTransformMatrix");
                f.hasMatrix = true;
                // Sixteen numbers with their ';' separators, then a closing ';' that numbers
                // accepts, then the brace.
                ok = head(nullptr) && numbers(f.local.m, 16) && close();
            } else if (id == "Frame") {
                f.children.emplace_back();
                ok = frame(f.children.back());
            } else if (id == "Mesh") {
                f.meshes.emplace_back();
                ok = mesh(f.meshes.back());
            } else {
                ok = skipObject();
            }
            if (!ok) return false;
        }
    }

    // A face: its corner count, then that many indices below limit.
    bool face(std::vector<std::uint32_t>& corners, std::uint32_t limit, std::uint32_t& cornerCount) {
        // Corners are bounded as two-byte indices against the file, then each must be below limit,
        // the vertex or normal count.
        if (!count(cornerCount, kIndexBytes)) return false;
        // Faces of more than three corners are allowed and are cut into a fan of triangles by
        // Flattener::add.
        if (cornerCount < 3) return fail("face with fewer than three corners");
        for (std::uint32_t k = 0; k < cornerCount; ++k) {
            std::uint32_t i = 0;
            if (!index(i, limit)) return false;
            corners.push_back(i);
        }
        optionalSeparator();
        return true;
    }

    bool mesh(RawMesh& m) {
        if (!head(nullptr)) return false;
        std::uint32_t vertexCount = 0, faceCount = 0;
        if (!count(vertexCount, kVectorBytes)) return false;
        // Sized once from the bounded count, then filled in place three floats per vertex.
        m.positions.resize(static_cast<std::size_t>(vertexCount) * 3);
        for (std::uint32_t i = 0; i < vertexCount; ++i)
            if (!numbers(&m.positions[static_cast<std::size_t>(i) * 3], 3)) return false;
        if (!count(faceCount, kFaceBytes)) return false;
        m.faceStart.reserve(static_cast<std::size_t>(faceCount) + 1);
        m.faceStart.push_back(0);
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            std::uint32_t corners = 0;
            // Indices are checked against vertexCount here, so later lookups into positions by
            // corner index stay in range.
            if (!face(m.corners, vertexCount, corners)) return false;
            m.faceStart.push_back(static_cast<std::uint32_t>(m.corners.size()));
        }
        for (;;) {
            std::string_view id;
            const Member next = member(id);
            // Member objects are read after the faces, in any order, and each kind at most once.
            if (next != Member::Named) return next == Member::End;
            bool ok = true;
            if (id == "MeshNormals")
                ok = normals(m);
            else if (id == "MeshTextureCoords")
                ok = textureCoords(m, vertexCount);
            else if (id == "MeshMaterialList")
                ok = materialList(m);
            else
                ok = skipObject();  // VertexDuplicationIndices, MeshVertexColors, skin data and the like
            if (!ok) return false;
        }
    }

    bool normals(RawMesh& m) {
        if (m.hasNormals) return fail("second MeshNormals");
        m.hasNormals = true;
        if (!head(nullptr)) return false;
        std::uint32_t normalCount = 0, faceCount = 0;
        if (!count(normalCount, kVectorBytes)) return false;
        m.normals.resize(static_cast<std::size_t>(normalCount) * 3);
        for (std::uint32_t i = 0; i < normalCount; ++i)
            if (!numbers(&m.normals[static_cast<std::size_t>(i) * 3], 3)) return false;
        if (!count(faceCount, kFaceBytes)) return false;
        // The normal faces must mirror the mesh faces one for one and corner for corner, so
        // normalCorners lines up entry for entry with corners.
        if (faceCount != m.faceCount()) return fail("normal faces do not match the faces");
        m.normalCorners.reserve(m.corners.size());
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            std::uint32_t corners = 0;
            if (!face(m.normalCorners, normalCount, corners)) return false;
            if (corners != m.faceStart[f + 1] - m.faceStart[f]) return fail("normal face corners do not match the face");
        }
        // Closed directly: a MeshNormals object takes no members of its own after its faces.
        return close();
    }

    bool textureCoords(RawMesh& m, std::uint32_t vertexCount) {
        if (m.hasUvs) return fail("second MeshTextureCoords");
        m.hasUvs = true;
        if (!head(nullptr)) return false;
        std::uint32_t n = 0;
        if (!count(n, kCoordsBytes)) return false;
        // One coordinate pair per vertex, since add looks up texture coordinates by position
        // index.
        if (n != vertexCount) return fail("texture coordinates do not match the vertices");
        m.uvs.resize(static_cast<std::size_t>(n) * 2);
        for (std::uint32_t i = 0; i < n; ++i)
            if (!numbers(&m.uvs[static_cast<std::size_t>(i) * 2], 2)) return false;
        return close();
    }

    bool materialList(RawMesh& m) {
        if (m.hasMaterialList) return fail("second MeshMaterialList");
        m.hasMaterialList = true;
        if (!head(nullptr)) return false;
        std::uint32_t materialCount = 0, indexCount = 0;
        // kMaterialBytes bounds materialCount by the smallest possible material block, "{a}".
        if (!count(materialCount, kMaterialBytes) || !count(indexCount, kIndexBytes)) return false;
        const std::size_t faces = m.faceCount();
        // Some exporters give one index for all faces.
        if (indexCount != faces && !(indexCount == 1 && faces > 0))
            return fail("material indices do not match the faces");
        for (std::uint32_t i = 0; i < indexCount; ++i) {
            std::uint32_t material = 0;
            // Each face index must name one of the materialCount slots that must follow.
            if (!index(material, materialCount)) return false;
            m.faceMaterials.push_back(material);
        }
        // A single index is copied to every face; with faces equal to one this is a no-op.
        if (indexCount == 1) m.faceMaterials.resize(faces, m.faceMaterials.front());
        optionalSeparator();
        for (;;) {
            char c = peek();
            // Slots are read until the list's closing brace: inline Material blocks and { name }
            // references, in the order their indices number them.
            if (c == '}') break;
            if (c == ';' || c == ',') {
                ++p_;
                continue;
            }
            if (c == '{') {
                MaterialSlot slot;
                slot.reference = true;
                if (!reference(slot.name)) return false;
                m.slots.push_back(std::move(slot));
                continue;
            }
            std::string_view id;
            if (!word(id)) return false;
            if (id == "Material") {
                m.inlineMaterials.emplace_back();
                if (!material(m.inlineMaterials.back())) return false;
                MaterialSlot slot;
                // The slot records where its material sits among inlineMaterials; numberMaterials
                // later turns that into a scene index.
                slot.inlineIndex = m.inlineMaterials.size() - 1;
                m.slots.push_back(std::move(slot));
            } else if (!skipObject()) {
                return false;
            }
        }
        // Objects other than materials or references are skipped and do not count as slots.
        if (m.slots.size() != materialCount) return fail("material count does not match the materials");
        return close();
    }

    bool material(XFileModel::Material& out) {
        if (!head(&out.name)) return false;
        // Diffuse has four numbers and the others three; the specular power follows the diffuse
        // colour, and an optional separator may trail each group.
        if (!numbers(out.diffuse, 4) || !number(out.power)) return false;
        optionalSeparator();
        if (!numbers(out.specular, 3) || !numbers(out.emissive, 3)) return false;
        bool hasTexture = false;
        for (;;) {
            std::string_view id;
            const Member next = member(id);
            if (next != Member::Named) return next == Member::End;
            if (id == "TextureFilename" || id == "TextureFileName") {
                std::string file;
                if (!head(nullptr) || !string(file) || !close()) return false;
                // Only the first non-empty texture name is kept: an empty one leaves hasTexture
                // false, so a later name can still replace it.
                if (!hasTexture) {
                    // Some exporters double every backslash of a path.
                    for (std::size_t at; (at = file.find("\\\\")) != std::string::npos;) file.erase(at, 1);
                    out.textureFile = file;
                    hasTexture = !file.empty();
                }
            } else if (!skipObject()) {
                return false;
            }
        }
    }
};

struct VertexKey {
    // The raw bits of the eight floats of a vertex: position, normal and texture coordinates.
    std::uint32_t bits[8];
    // Compares bits, not float values; keyOf makes the bits of zero unique so equal values match.
    bool operator==(const VertexKey& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
};

struct VertexKeyHash {
    std::size_t operator()(const VertexKey& k) const {
        std::size_t h = 1469598103934665603ull;
        // Folds each of the eight words into the hash in turn, by xor and then multiply.
        for (std::uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};

// Equal values give equal keys: 0 and -0 are one (adding 0 turns -0 into 0).
VertexKey keyOf(const XFileModel::Vertex& v) {
    const float values[8] = {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f, v.nx + 0.0f, v.ny + 0.0f, v.nz + 0.0f, v.u + 0.0f, v.v + 0.0f};
    VertexKey key;
    std::memcpy(key.bits, values, sizeof values);
    return key;
}

// Lays the document's meshes into the model: the materials at the top of the file first, then each
// mesh's own in the order of the frames, the meshes outside any frame last; the vertices of the meshes
// outside frames first, then those of the frames, a frame's own meshes before its children's.
class Flattener {
public:
    // Filled by run; XFileReader::parse passes a fresh model and moves it out only on success.
    XFileModel& model;
    std::string& error;

    bool run(Document& doc) {
        // Materials from the top of the file take the first indices, so numberMaterials can
        // resolve references by position in globalMaterials.
        model.materials = doc.globalMaterials;
        // Numbering follows the frames first and the meshes outside frames last, so inline
        // materials get their scene indices in that order.
        for (Frame& f : doc.frames)
            if (!numberFrame(f, doc)) return false;
        for (RawMesh& m : doc.globalMeshes)
            if (!numberMaterials(m, doc)) return false;
        // Only a file with no materials anywhere gets the grey one, which every mesh without a
        // material list then uses as index 0.
        if (model.materials.empty()) {
            // A file without materials draws in grey.
            XFileModel::Material grey;
            grey.diffuse[0] = grey.diffuse[1] = grey.diffuse[2] = 0.5f;
            grey.power = 1;
            model.materials.push_back(grey);
        }
        // One triangle list per scene material, indexed by the entries of sceneMaterial.
        model.triangles.resize(model.materials.size());
        for (const RawMesh& m : doc.globalMeshes)
            if (!add(m, Matrix())) return false;
        for (const Frame& f : doc.frames)
            if (!addFrame(f, Matrix())) return false;
        // Succeeds once any list holds a triangle; a file whose meshes all have no faces fails
        // here.
        for (const auto& list : model.triangles)
            if (!list.empty()) return true;
        error = "no faces in the file";
        return false;
    }

private:
    bool numberFrame(Frame& f, const Document& doc) {
        for (RawMesh& m : f.meshes)
            if (!numberMaterials(m, doc)) return false;
        for (Frame& child : f.children)
            if (!numberFrame(child, doc)) return false;
        return true;
    }

    bool numberMaterials(RawMesh& m, const Document& doc) {
        const std::size_t first = model.materials.size();
        // The mesh's inline materials go to the end of the scene list in file order, so an inline
        // slot's index is first plus its position.
        for (const XFileModel::Material& material : m.inlineMaterials) model.materials.push_back(material);
        for (const MaterialSlot& slot : m.slots) {
            if (!slot.reference) {
                m.sceneMaterial.push_back(static_cast<std::uint32_t>(first + slot.inlineIndex));
                continue;
            }
            // References look only at materials at the top of the file; the first material with
            // the name wins.
            auto found = std::find_if(doc.globalMaterials.begin(), doc.globalMaterials.end(),
                                      [&](const XFileModel::Material& g) { return g.name == slot.name; });
            if (found == doc.globalMaterials.end()) {
                error = "no material named " + slot.name;
                return false;
            }
            m.sceneMaterial.push_back(static_cast<std::uint32_t>(found - doc.globalMaterials.begin()));
        }
        return true;
    }

    bool addFrame(const Frame& f, const Matrix& parent) {
        // The frame's own matrix comes before the parent's, and the result becomes the parent of
        // its children.
        const Matrix world = multiply(f.local, parent);
        for (const RawMesh& m : f.meshes)
            if (!add(m, world)) return false;
        for (const Frame& child : f.children)
            if (!addFrame(child, world)) return false;
        return true;
    }

    // One run of vertices per material the mesh uses, made of the corners of that material's faces in
    // file order, equal corners shared.
    bool add(const RawMesh& m, const Matrix& world) {
        // One mesh without normals or coordinates clears the model's flag for the whole file, even
        // though other meshes keep theirs.
        if (!m.hasNormals) model.hasNormals = false;
        if (!m.hasUvs) model.hasUvs = false;
        // Flags are updated before this early return, so a mesh with no faces still affects them.
        if (m.faceCount() == 0) return true;  // (a material list may then list no materials at all)
        // A mesh without a material list is emitted as one run, drawn with scene material 0.
        const std::size_t materialCount = std::max<std::size_t>(m.slots.size(), 1);
        std::unordered_map<VertexKey, std::uint32_t, VertexKeyHash> seen;
        std::vector<std::uint32_t> faceCorners;
        for (std::size_t b = 0; b < materialCount; ++b) {
            const std::uint32_t sceneIndex = m.hasMaterialList ? m.sceneMaterial[b] : 0;
            std::vector<std::uint32_t>& out = model.triangles[sceneIndex];
            const std::size_t base = model.vertices.size();
            // Emptied for each material, so every vertex of a run is new and the run's vertices
            // are exactly those from base on, the range place transforms.
            seen.clear();
            for (std::size_t f = 0; f < m.faceCount(); ++f) {
                // Runs go by slot order, and faces keep file order within a run.
                if (m.hasMaterialList && m.faceMaterials[f] != b) continue;
                faceCorners.clear();
                for (std::uint32_t c = m.faceStart[f]; c < m.faceStart[f + 1]; ++c) {
                    const std::size_t p = m.corners[c];
                    // Starts with zeroed normal and coordinates, so a mesh missing either yields
                    // zeros there.
                    XFileModel::Vertex v{m.positions[p * 3], m.positions[p * 3 + 1], m.positions[p * 3 + 2], 0, 0, 0, 0, 0};
                    if (m.hasNormals) {
                        const std::size_t n = m.normalCorners[c];
                        v.nx = m.normals[n * 3];
                        v.ny = m.normals[n * 3 + 1];
                        v.nz = m.normals[n * 3 + 2];
                    }
                    if (m.hasUvs) {
                        v.u = m.uvs[p * 2];
                        v.v = m.uvs[p * 2 + 1];
                    }
                    // Equal corners share one vertex within a run: the index stored is the vertex
                    // count before any push, which is where a new vertex lands.
                    auto [at, added] = seen.try_emplace(keyOf(v), static_cast<std::uint32_t>(model.vertices.size()));
                    if (added) model.vertices.push_back(v);
                    faceCorners.push_back(at->second);
                }
                // A fan from the first corner: corners a, b, c, d give the triangles a, b, c and
                // a, c, d.
                for (std::size_t k = 2; k < faceCorners.size(); ++k) {
                    out.push_back(faceCorners[0]);
                    out.push_back(faceCorners[k - 1]);
                    out.push_back(faceCorners[k]);
                }
            }
            // Positions are keyed before they are placed, so sharing inside a run is decided on
            // the file's values.
            if (!world.isIdentity() && !place(base, world)) return false;
        }
        return true;
    }

    // Positions by the whole matrix, normals by the inverse transpose of its 3x3 part, renormalised.
    bool place(std::size_t first, const Matrix& w) {
        const float* m = w.m;
        // The determinant of the upper-left 3x3 block; only its sign is used.
        const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                          m[2] * (m[4] * m[9] - m[5] * m[8]);
        // Cofactors of the 3x3 part: its inverse transpose, up to the factor 1 / det, which the
        // renormalisation removes (its sign kept, so that a mirror still turns normals around).
        const float c[9] = {m[5] * m[10] - m[6] * m[9], m[6] * m[8] - m[4] * m[10], m[4] * m[9] - m[5] * m[8],
                            m[2] * m[9] - m[1] * m[10], m[0] * m[10] - m[2] * m[8], m[1] * m[8] - m[0] * m[9],
                            m[1] * m[6] - m[2] * m[5], m[2] * m[4] - m[0] * m[6], m[0] * m[5] - m[1] * m[4]};
        // A zero determinant takes the sign +1; the normals of such a matrix then usually collapse
        // and are zeroed below.
        const float sign = det < 0 ? -1.0f : 1.0f;
        for (std::size_t i = first; i < model.vertices.size(); ++i) {
            XFileModel::Vertex& v = model.vertices[i];
            const float x = v.x, y = v.y, z = v.z;
            // Row vector times matrix: x, y, z with w of 1, so the last row adds the translation.
            v.x = x * m[0] + y * m[4] + z * m[8] + m[12];
            v.y = x * m[1] + y * m[5] + z * m[9] + m[13];
            v.z = x * m[2] + y * m[6] + z * m[10] + m[14];
            // The input values are bounded, but large matrix entries can still overflow to
            // infinity when multiplied.
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                error = "frame places a vertex out of range";
                return false;
            }
            // Row vector times the inverse transpose: n'_j = sum_k n_k * c[j][k] / det.
            const float nx = v.nx, ny = v.ny, nz = v.nz;
            float ox = sign * (nx * c[0] + ny * c[1] + nz * c[2]);
            float oy = sign * (nx * c[3] + ny * c[4] + nz * c[5]);
            float oz = sign * (nx * c[6] + ny * c[7] + nz * c[8]);
            const float length = std::sqrt(ox * ox + oy * oy + oz * oz);
            // A zero, infinite or NaN length zeroes the normal instead of dividing by it.
            if (length > 0 && std::isfinite(length)) {
                ox /= length;
                oy /= length;
                oz /= length;
            } else {
                ox = oy = oz = 0;
            }
            v.nx = ox, v.ny = oy, v.nz = oz;
        }
        return true;
    }
};

}  // namespace

bool XFileReader::parse(std::string_view text, XFileModel& model) {
    error.clear();
    // The model is reset first and only replaced after both stages succeed, so on any failure the
    // caller holds an empty model and a message in error.
    model = XFileModel();
    if (text.size() > kMaxFileBytes) {
        error = "file too large";
        return false;
    }
    Document doc;
    Parser parser(text, error);
    if (!parser.document(doc)) return false;
    XFileModel result;
    // Flattener holds result and error by reference; result is moved into model only when run
    // returns true.
    Flattener flattener{result, error};
    if (!flattener.run(doc)) return false;
    model = std::move(result);
    return true;
}

bool XFileReader::read(const std::string& path, XFileModel& model) {
    error.clear();
    model = XFileModel();
    // Opened in binary so the bytes reach parse unchanged; the parser treats '\r' as space.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open";
        return false;
    }
    std::string text;
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        // Checked before appending, so text never grows past kMaxFileBytes.
        if (text.size() + got > kMaxFileBytes) {
            std::fclose(file);
            error = "file too large";
            return false;
        }
        text.append(block, got);
    }
    // fread returns 0 both at end of file and on error, so ferror tells the two apart before the
    // file is closed.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        error = "read error";
        return false;
    }
    // parse clears error and resets model again before it begins.
    return parse(text, model);
}

}  // namespace hc
