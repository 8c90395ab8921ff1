// Direct3D state translated to GL: matrices, colours, enumerations, the fixed state, sampling and lights.
#include "platform/sdl/gl_state.h"

#include <cmath>
#include <cstring>

namespace hc::gl {

// Row-by-column product. Under the header's row-vector convention, a vector is transformed as v *
// a * b, so a applies first and b second.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// The cofactors A, B, C of the first row give the determinant by first-row expansion. They are
// then reused as the first row of cof, so the result is the cofactor matrix over det.
void normalMatrix(const Matrix& m, float out[9]) {
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A near-zero determinant, such as a zero scale on one axis, would divide by almost nothing,
    // so the identity is written instead.
    if (std::fabs(det) < 1e-20f) {
        const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(out, id, sizeof id);
        return;
    }
    // inverse = adjugate / det; its transpose is the cofactor matrix / det.
    const float cof[9] = {A, B, C,
                          -(b * i - c * h), a * i - c * g, -(a * h - b * g),
                          b * f - c * e, -(a * f - c * d), a * e - b * d};
    for (int k = 0; k < 9; ++k) out[k] = cof[k] / det;
}

// The colour is packed with alpha in the top byte, then red, green and blue; the output is RGBA in
// 0..1. For example, 0x80FF0000 gives {1, 0, 0, 128/255 ≈ 0.502}.
void colourToFloats(Colour c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Codes 1 to 11 map in order onto the GL factors; any other code, including 0, falls back to
// GL_ONE.
GLenum blendFactor(std::uint32_t b) {
    switch (b) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

// Any value not listed, including an always comparison, maps to GL_ALWAYS.
GLenum compareFunc(std::uint32_t f) {
    switch (f) {
    case CMP_NEVER: return GL_NEVER;
    case CMP_LESS: return GL_LESS;
    case CMP_EQUAL: return GL_EQUAL;
    case CMP_LESSEQUAL: return GL_LEQUAL;
    case CMP_GREATER: return GL_GREATER;
    case CMP_NOTEQUAL: return GL_NOTEQUAL;
    case CMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Any mode other than mirror, clamp or border wraps with GL_REPEAT.
GLenum addressMode(std::uint32_t a) {
    switch (a) {
    case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

GLenum primitiveMode(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to
    // PrimitiveType.
    return GL_TRIANGLES;
}

// cached holds the five states in this same order: U, V, magnification filter, minification
// filter, border colour. While fresh is set, the comparison is skipped and fresh is cleared, so
// every later call uploads only when one of the five has changed.
void applySampling(GLuint sampler, const SamplerStates& s, std::uint32_t cached[5], bool& fresh) {
    std::uint32_t now[5] = {s[static_cast<int>(SamplerState::AddressU)], s[static_cast<int>(SamplerState::AddressV)],
                            s[static_cast<int>(SamplerState::MagFilter)], s[static_cast<int>(SamplerState::MinFilter)],
                            s[static_cast<int>(SamplerState::BorderColor)]};
    if (!fresh && std::memcmp(now, cached, sizeof now) == 0) return;
    fresh = false;
    std::memcpy(cached, now, sizeof now);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(addressMode(now[0])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(addressMode(now[1])));
    // Only TEXF_LINEAR gives GL_LINEAR; every other filter value samples nearest. The minification
    // filter never names a mipmap mode.
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, now[2] == TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, now[3] == TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    float border[4];
    colourToFloats(now[4], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
}

void applyFixedState(const RenderStates& states, GlStateCache& g) {
    // Each derived value is compared with the cache, and GL is called only on a change. The
    // cache's integer fields start at -1, which no derived value equals, so the first call sets
    // every enable and the fill mode.
    auto rs = [&states](RenderState s) { return states[static_cast<int>(s)]; };
    // Any ZEnable value other than ZB_FALSE turns depth testing on.
    int depthTest = rs(RenderState::ZEnable) != ZB_FALSE ? 1 : 0;
    if (depthTest != g.depthTest) {
        g.depthTest = depthTest;
        depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    }
    int depthWrite = rs(RenderState::ZWriteEnable) ? 1 : 0;
    if (depthWrite != g.depthWrite) {
        g.depthWrite = depthWrite;
        glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    }
    GLenum depthFunc = compareFunc(rs(RenderState::ZFunc));
    if (depthFunc != g.depthFunc) {
        g.depthFunc = depthFunc;
        glDepthFunc(depthFunc);
    }
    std::uint32_t cullMode = rs(RenderState::CullMode);
    // Only CULL_CW and CULL_CCW enable culling; any other value, such as a no-cull mode, disables
    // it.
    int cull = cullMode == CULL_CW || cullMode == CULL_CCW ? 1 : 0;
    if (cull != g.cull) {
        g.cull = cull;
        cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    }
    // The face is tracked only while culling is on. After culling is turned off and back on with
    // the same face, no glCullFace is issued.
    if (cull) {
        GLenum face = cullMode == CULL_CCW ? GL_BACK : GL_FRONT;
        if (face != g.cullFace) {
            g.cullFace = face;
            glCullFace(face);
        }
    }
    int blend = rs(RenderState::AlphaBlendEnable) ? 1 : 0;
    if (blend != g.blend) {
        g.blend = blend;
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    }
    // The blend factors are cached only while blending is on, the same way as the cull face.
    if (blend) {
        GLenum src = blendFactor(rs(RenderState::SrcBlend)), dst = blendFactor(rs(RenderState::DestBlend));
        if (src != g.srcBlend || dst != g.dstBlend) {
            g.srcBlend = src;
            g.dstBlend = dst;
            glBlendFunc(src, dst);
        }
    }
    std::uint32_t fillMode = rs(RenderState::FillMode);
    // Fill code 1 gives points, 2 gives lines, and anything else gives 3 (solid). For example, 0
    // maps to 3 and GL_FILL.
    int fill = fillMode == 1 ? 1 : fillMode == 2 ? 2
                                                 : 3;
    if (fill != g.fill) {
        g.fill = fill;
        glPolygonMode(GL_FRONT_AND_BACK, fill == 1 ? GL_POINT : fill == 2 ? GL_LINE
                                                                          : GL_FILL);
    }
}

void uploadLights(const Uniforms& u, const std::array<Light, 16>& lights, const std::array<bool, 16>& enabled,
                  const Matrix& view, LightCache& c) {
    // The count restarts on every call, and enabled lights are packed densely. If light 5 is the
    // first one enabled, it goes to slot 0.
    c.count = 0;
    for (int i = 0; i < 16; ++i) {
        if (!enabled[i]) continue;
        const Light& l = lights[i];
        int k = c.count++;
        auto put = [](float* out, const ColourValue& v) {
            out[0] = v.r;
            out[1] = v.g;
            out[2] = v.b;
            out[3] = v.a;
        };
        put(c.diffuse[k], l.diffuse);
        put(c.specular[k], l.specular);
        put(c.ambient[k], l.ambient);
        const Matrix& v = view;
        const Vec3 p = l.position;
        // The position is transformed as a row vector with w = 1, so row 3 of view adds the
        // translation.
        c.position[k][0] = p.x * v.m[0][0] + p.y * v.m[1][0] + p.z * v.m[2][0] + v.m[3][0];
        c.position[k][1] = p.x * v.m[0][1] + p.y * v.m[1][1] + p.z * v.m[2][1] + v.m[3][1];
        c.position[k][2] = p.x * v.m[0][2] + p.y * v.m[1][2] + p.z * v.m[2][2] + v.m[3][2];
        // The w component carries the light type as a float, beside the camera-space position.
        c.position[k][3] = static_cast<float>(static_cast<std::uint32_t>(l.type));
        const Vec3 d = l.direction;
        // The direction uses only the upper 3x3 (no translation) and is then normalised. A zero
        // vector stays zero rather than being divided by zero.
        float dx = d.x * v.m[0][0] + d.y * v.m[1][0] + d.z * v.m[2][0];
        float dy = d.x * v.m[0][1] + d.y * v.m[1][1] + d.z * v.m[2][1];
        float dz = d.x * v.m[0][2] + d.y * v.m[1][2] + d.z * v.m[2][2];
        float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len > 0) {
            dx /= len;
            dy /= len;
            dz /= len;
        }
        c.direction[k][0] = dx;
        c.direction[k][1] = dy;
        c.direction[k][2] = dz;
        c.direction[k][3] = 0;
        c.attenuation[k][0] = l.attenuation0;
        c.attenuation[k][1] = l.attenuation1;
        c.attenuation[k][2] = l.attenuation2;
        // The range rides in w, after the three attenuation factors.
        c.attenuation[k][3] = l.range;
        // theta and phi are halved before the cosine. For example, theta = π/2 stores cos(π/4) ≈
        // 0.707.
        c.spot[k][0] = std::cos(l.theta * 0.5f);
        c.spot[k][1] = std::cos(l.phi * 0.5f);
        c.spot[k][2] = l.falloff;
        c.spot[k][3] = 0;
    }
    // With no light enabled, the uniforms are left as an earlier upload set them.
    if (c.count == 0) return;
    // Each field is a contiguous [16][4] array, so passing row 0 with count uploads the first
    // count vec4s.
    glUniform4fv(u.lightDiffuse, c.count, c.diffuse[0]);
    glUniform4fv(u.lightSpecular, c.count, c.specular[0]);
    glUniform4fv(u.lightAmbient, c.count, c.ambient[0]);
    glUniform4fv(u.lightPosition, c.count, c.position[0]);
    glUniform4fv(u.lightDirection, c.count, c.direction[0]);
    glUniform4fv(u.lightAttenuation, c.count, c.attenuation[0]);
    glUniform4fv(u.lightSpot, c.count, c.spot[0]);
}

}  // namespace hc::gl
