// Texture stages: the Direct3D stage cascade built from GL's texture combiners, with the
// samplers and texture matrices of each unit.
#include "platform/d3d9/DeviceGL.h"

#include "platform/d3d9/DeviceGLShared.h"

#include <algorithm>

#ifndef GL_MODULATE_ADD_ATI
// Turns the Direct3D texture stage cascade into fixed-function GL texture units. The setters store
// stage states and texture pointers without calling GL; PrepareUnits, run for each draw, works out
// the UnitState every unit should have and compares it with the one last sent in m_units.
// BuildCombine translates one operation with its arguments, while PrepareSampler and
// PrepareTextureMatrix send filters, wrapping and coordinate transforms. Those two act on the
// active unit, and PrepareSampler on the texture bound there, so PrepareUnits selects and binds
// first. Once one stage ends the cascade, all later units are switched off.
#define GL_MODULATE_ADD_ATI 0x8744
#endif

namespace
{
using DeviceGLShared::ColorToFloats;
using DeviceGLShared::FloatFromBits;
using DeviceGLShared::LayoutOf;
using DeviceGLShared::VertexLayout;

// Maps a Direct3D address mode to a GL wrap mode. A mode without a case of its own, zero included,
// repeats.
GLenum AddressToGL(DWORD mode)
{
    switch (mode)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// The mask drops the complement and alpha-replicate modifiers, so a complemented texture argument
// still counts as reading the texture.
bool StageArgUsesTexture(DWORD arg)
{
    return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

// Which of the two arguments an operation reads: bit 0 the first, bit 1 the second.
int ArgsRead(DWORD op)
{
    // A stage set to SELECTARG2 may still name the texture in its first argument; masking by what
    // the operation reads keeps that unused argument from ending the cascade in PrepareUnits.
    // Operations without a case count as reading both.
    switch (op)
    {
    case D3DTOP_DISABLE:
        return 0;
    case D3DTOP_SELECTARG1:
        return 1;
    case D3DTOP_SELECTARG2:
        return 2;
    default:
        return 3;
    }
}

// Picks the combiner source for an argument; its modifiers are handled apart, by OperandToGL.
GLenum SourceToGL(DWORD arg)
{
    switch (arg & D3DTA_SELECTMASK)
    {
    case D3DTA_CURRENT:
        // On unit 0 GL_PREVIOUS is the primary colour, which agrees with Direct3D, where the
        // current colour at the first stage is the diffuse one.
        return GL_PREVIOUS;
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default:
        // Diffuse, and specular, which the combiners cannot reach on its own.
        return GL_PRIMARY_COLOR;
    }
}

// Picks which part of a source is read: colour or alpha, plain or inverted. GL accepts only alpha
// operands in the alpha combiner, so alpha forces them there, and D3DTA_ALPHAREPLICATE asks for
// the same in the colour combiner.
GLenum OperandToGL(DWORD arg, bool alpha, bool flip = false)
{
    // flip inverts the argument once more, for formulas that need 1 - arg. An argument that is
    // already complemented comes back plain, since 1 - (1 - x) = x.
    const bool complement = ((arg & D3DTA_COMPLEMENT) != 0) != flip;
    if (alpha || (arg & D3DTA_ALPHAREPLICATE))
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}
} // namespace

// Stores the value; the combiners pick it up at the next PrepareUnits. The transform flags and the
// coordinate index also mark the unit's matrix for rebuilding, because the layout
// PrepareTextureMatrix chooses depends on both.
void DeviceGL::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    m_stageStates[stage][type] = value;
    if (stage < 8 && (type == D3DTSS_TEXTURETRANSFORMFLAGS || type == D3DTSS_TEXCOORDINDEX))
        m_textureMatrixDirty[stage] = true;
}

// Keeps the bare pointer until the next draw uses it, so ForgetTexture has to be called before the
// texture goes away.
void DeviceGL::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    m_textures[stage] = texture;
}

// Removes a texture from the stages and from the record of what the units hold. The texture must
// still be alive here, because its GL name is read from it. Clearing the record matters since GL
// can hand out the same name again, and a new texture would then look as if it were already bound.
void DeviceGL::ForgetTexture(const IDirect3DTexture9* texture)
{
    for (auto& bound : m_textures)
        if (bound == texture)
            bound = nullptr;
    const unsigned name = texture->GetGLTexture();
    for (auto& unit : m_units)
        if (unit.texture == name)
        {
            // Unknown to GL now: the next draw sends the unit in full.
            unit = UnitState{};
            // The entry is marked enabled so that a unit which is to be off next time still
            // differs from it and gets its glDisable calls.
            unit.enabled = true;
            unit.texture = ~0u;
        }
}

// Fills out with the combiner mode, sources and operands for one colour or alpha operation.
// Returns false for an operation without a case, D3DTOP_DISABLE among them; the caller then has to
// replace out, as PrepareUnits does with a pass-through of the current value.
bool DeviceGL::BuildCombine(DWORD op, DWORD arg1, DWORD arg2, bool alpha, Combine& out) const
{
    out = Combine{};
    // The third argument gets a valid source and operand even when the mode reads only two,
    // because PrepareUnits sends all three slots for every mode.
    out.source = {static_cast<int>(SourceToGL(arg1)), static_cast<int>(SourceToGL(arg2)), GL_PREVIOUS};
    out.operand = {static_cast<int>(OperandToGL(arg1, alpha)), static_cast<int>(OperandToGL(arg2, alpha)),
                   alpha ? GL_SRC_ALPHA : GL_SRC_COLOR};
    // GL_INTERPOLATE computes source0 * source2 + source1 * (1 - source2), which is the Direct3D
    // blend with source2 as the factor. With a factor alpha of 0.25 the result is a quarter of
    // arg1 and three quarters of arg2.
    auto blendBy = [&](GLenum source)
    {
        out.mode = GL_INTERPOLATE;
        out.source[2] = static_cast<int>(source);
        out.operand[2] = GL_SRC_ALPHA;
    };
    switch (op)
    {
    case D3DTOP_SELECTARG1:
        out.mode = GL_REPLACE;
        break;
    case D3DTOP_SELECTARG2:
        // GL_REPLACE reads only slot 0, so the second argument is moved there.
        out.mode = GL_REPLACE;
        out.source[0] = out.source[1];
        out.operand[0] = out.operand[1];
        break;
    case D3DTOP_MODULATE:
        out.mode = GL_MODULATE;
        break;
    case D3DTOP_MODULATE2X:
        out.mode = GL_MODULATE;
        // The factor is applied after the product: for colours of 0.5 and 0.5, 0.25 becomes 0.5.
        out.scale = 2.0f;
        break;
    case D3DTOP_MODULATE4X:
        out.mode = GL_MODULATE;
        out.scale = 4.0f;
        break;
    case D3DTOP_ADD:
        out.mode = GL_ADD;
        break;
    case D3DTOP_ADDSIGNED:
        out.mode = GL_ADD_SIGNED;
        break;
    case D3DTOP_SUBTRACT:
        out.mode = GL_SUBTRACT;
        break;
    case D3DTOP_BLENDDIFFUSEALPHA:
        blendBy(GL_PRIMARY_COLOR);
        break;
    case D3DTOP_BLENDTEXTUREALPHA:
        blendBy(GL_TEXTURE);
        break;
    case D3DTOP_BLENDFACTORALPHA:
        blendBy(GL_CONSTANT);
        break;
    case D3DTOP_BLENDCURRENTALPHA:
        blendBy(GL_PREVIOUS);
        break;
    case D3DTOP_ADDSMOOTH:
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
    case D3DTOP_MODULATECOLOR_ADDALPHA:
    {
        // These three need a product and a sum in one unit. Without the extension mode the sum is
        // dropped and arg1 * arg2 stands in for it.
        if (!m_hasCombine3)
        {
            out.mode = GL_MODULATE;
            break;
        }
        // GL_MODULATE_ADD_ATI computes source0 * source2 + source1.
        const int source1 = static_cast<int>(SourceToGL(arg1));
        const int source2 = static_cast<int>(SourceToGL(arg2));
        out.mode = GL_MODULATE_ADD_ATI;
        // With both arguments at 0.5 this gives 0.5 * 0.5 + 0.5 = 0.75. Slot 2 takes arg1 with
        // flip set, which supplies the 1 - arg1.
        if (op == D3DTOP_ADDSMOOTH) // arg1 + arg2 * (1 - arg1)
        {
            out.source = {source2, source1, source1};
            out.operand = {static_cast<int>(OperandToGL(arg2, alpha)),
                           static_cast<int>(OperandToGL(arg1, alpha)),
                           static_cast<int>(OperandToGL(arg1, alpha, true))};
        }
        else if (op == D3DTOP_MODULATEALPHA_ADDCOLOR) // arg1.rgb + arg1.a * arg2.rgb
        {
            // arg1 fills two slots: slot 0 reads its alpha as the factor, slot 1 its colour as the
            // addend.
            out.source = {source1, source1, source2};
            out.operand = {static_cast<int>(OperandToGL(arg1, true)),
                           static_cast<int>(OperandToGL(arg1, alpha)),
                           static_cast<int>(OperandToGL(arg2, alpha))};
        }
        else // arg1.rgb * arg2.rgb + arg1.a
        {
            // The same sources as the case above with the operands of slots 0 and 1 exchanged: the
            // colour is multiplied and the alpha added.
            out.source = {source1, source1, source2};
            out.operand = {static_cast<int>(OperandToGL(arg1, alpha)),
                           static_cast<int>(OperandToGL(arg1, true)),
                           static_cast<int>(OperandToGL(arg2, alpha))};
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

// Brings the bound texture's parameters in line with the unit's sampler states. GL keeps these
// parameters in the texture object, so the values last sent are remembered per texture in
// AppliedSampler, not per unit, and only differences are sent. The texture must be bound on the
// active unit.
void DeviceGL::PrepareSampler(int unit, IDirect3DTexture9* texture)
{
    const DWORD* ss = m_samplerStates[unit];
    auto& applied = texture->AppliedSampler();
    const DWORD mip = ss[D3DSAMP_MIPFILTER];
    // The comparison with D3DTEXF_LINEAR also takes in the higher filter values, such as
    // anisotropic, and treats them as linear.
    const bool linearMin = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    // GL joins the minification and mipmap filters in one enum. Without a mip filter the plain
    // value stays and only the base level is sampled.
    GLenum minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip >= D3DTEXF_LINEAR)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    const int magFilter = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    const int wrapS = static_cast<int>(AddressToGL(ss[D3DSAMP_ADDRESSU]));
    const int wrapT = static_cast<int>(AddressToGL(ss[D3DSAMP_ADDRESSV]));
    // Direct3D passes the bias as the bits of a float in a DWORD: 0xBF000000 is -0.5, not a large
    // integer.
    const float lodBias = FloatFromBits(ss[D3DSAMP_MIPMAPLODBIAS]);
    // Direct3D's MAXMIPLEVEL is the largest level allowed, which is GL's base level. It is held to
    // the last existing level: 5 on a texture of four levels becomes 3. The texture must have at
    // least one level for the subtraction to hold.
    const int baseLevel =
        static_cast<int>(std::min<DWORD>(ss[D3DSAMP_MAXMIPLEVEL], texture->GetLevelCount() - 1));
    if (applied.minFilter != static_cast<int>(minFilter))
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        applied.minFilter = static_cast<int>(minFilter));
    if (applied.magFilter != magFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, applied.magFilter = magFilter);
    if (applied.wrapS != wrapS)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, applied.wrapS = wrapS);
    if (applied.wrapT != wrapT)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, applied.wrapT = wrapT);
    if (applied.lodBias != lodBias)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, applied.lodBias = lodBias);
    if (applied.baseLevel != baseLevel)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, applied.baseLevel = baseLevel);
    // Any DWORD can be a border colour, so no value could mean "not sent yet"; borderSet says that
    // instead.
    if (!applied.borderSet || applied.border != ss[D3DSAMP_BORDERCOLOR])
    {
        float color[4];
        ColorToFloats(ss[D3DSAMP_BORDERCOLOR], color);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color);
        applied.border = ss[D3DSAMP_BORDERCOLOR];
        applied.borderSet = true;
    }
}

// Builds the unit's GL texture matrix from the Direct3D one and loads it if it differs from the
// last one loaded. generated tells whether the coordinates come from texture generation, which
// decides where the translation sits. The caller must have made the unit active, since each unit
// has its own texture matrix.
void DeviceGL::PrepareTextureMatrix(int unit, bool generated)
{
    const DWORD flags = m_stageStates[unit][D3DTSS_TEXTURETRANSFORMFLAGS];
    // The identity is what a stage with its transform disabled uses.
    std::array<float, 16> gl{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const DWORD count = flags & 0xFF;
    if (count != D3DTTFF_DISABLE)
    {
        // Both layouts put the four outputs of one input side by side, so Direct3D rows become GL
        // columns without a transpose.
        const D3DMATRIX& d = m_textureMatrices[unit];
        // Direct3D multiplies the row (u, v, 1) for two given coordinates, so a 2D matrix
        // keeps its translation in the third row; GL's coordinates are (s, t, 0, 1).
        const int translationRow = generated ? 3 : 2;
        // For given coordinates, a shift of 0.25 in u stored in d.m[2][0] lands in gl[12], where
        // GL's constant 1 picks it up. Generated coordinates have a real third component, so rows
        // 2 and 3 keep their places.
        const int depthRow = generated ? 2 : 3;
        for (int c = 0; c < 4; ++c)
        {
            gl[0 * 4 + c] = d.m[0][c];
            gl[1 * 4 + c] = d.m[1][c];
            gl[2 * 4 + c] = d.m[depthRow][c];
            gl[3 * 4 + c] = d.m[translationRow][c];
        }
        if (!(flags & D3DTTFF_PROJECTED))
        {
            // Without projection the fourth output is not a divisor.
            gl[3] = gl[7] = gl[11] = 0.0f;
            gl[15] = 1.0f;
        }
    }
    if (gl != m_glTextureMatrices[unit])
    {
        m_glTextureMatrices[unit] = gl;
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(gl.data());
        // The rest of the device code shown here loads matrices with the modelview mode selected,
        // so the mode is put back.
        glMatrixMode(GL_MODELVIEW);
    }
    m_textureMatrixDirty[unit] = false;
}

// Brings all units to the state the next draw needs. It must run before SetupArrays, which reads
// the coordinate set of each unit from m_units.
void DeviceGL::PrepareUnits(DWORD fvf, bool pretransformed)
{
    const VertexLayout layout = LayoutOf(fvf);
    bool ended = false;
    for (int unit = 0; unit < m_textureUnits; ++unit)
    {
        UnitState want;
        const DWORD* ts = m_stageStates[unit];
        IDirect3DTexture9* texture = m_textures[unit];
        const DWORD colorOp = ts[D3DTSS_COLOROP];
        DWORD alphaOp = ts[D3DTSS_ALPHAOP];
        // ended stays set for the rest of the loop, so stages after a disabled one are ignored
        // whatever their own states say.
        if (!ended && colorOp == D3DTOP_DISABLE)
            ended = true;
        if (!ended)
        {
            const int colorArgs = ArgsRead(colorOp);
            const int alphaArgs = ArgsRead(alphaOp);
            const bool readsTexture = ((colorArgs & 1) && StageArgUsesTexture(ts[D3DTSS_COLORARG1])) ||
                                      ((colorArgs & 2) && StageArgUsesTexture(ts[D3DTSS_COLORARG2])) ||
                                      ((alphaArgs & 1) && StageArgUsesTexture(ts[D3DTSS_ALPHAARG1])) ||
                                      ((alphaArgs & 2) && StageArgUsesTexture(ts[D3DTSS_ALPHAARG2]));
            // A stage that samples a texture nobody bound ends the cascade: what came before
            // (the diffuse colour and alpha at the first stage) is the result.
            if (readsTexture && !texture)
                ended = true;
        }
        if (!ended)
        {
            // The fallback passes the running colour through. It cannot fail, because SELECTARG1
            // has a case in BuildCombine.
            Combine rgb, alpha;
            if (!BuildCombine(colorOp, ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], false, rgb))
                BuildCombine(D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, false, rgb);
            // A disabled alpha operation under a working colour operation passes the alpha on.
            if (alphaOp == D3DTOP_DISABLE ||
                !BuildCombine(alphaOp, ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], true, alpha))
                BuildCombine(D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, true, alpha);
            want.enabled = true;
            // GL skips the combiner of a unit that has no usable texture. A stage working only on
            // colours and constants therefore gets the white texture, just to keep its unit
            // running.
            want.texture = texture ? texture->GetGLTexture() : m_whiteTexture;
            want.combineRgb = rgb.mode;
            want.sourceRgb = rgb.source;
            want.operandRgb = rgb.operand;
            want.scaleRgb = rgb.scale;
            want.combineAlpha = alpha.mode;
            want.sourceAlpha = alpha.source;
            want.operandAlpha = alpha.operand;
            // Keeping the factor in the unit state makes a change of D3DRS_TEXTUREFACTOR show up
            // as a difference below, which is how the new constant reaches GL.
            want.factor = m_renderStates[D3DRS_TEXTUREFACTOR];
            const DWORD index = ts[D3DTSS_TEXCOORDINDEX];
            // The upper half of the index selects texture generation, the lower half a coordinate
            // set. Pretransformed vertices take no generation and go by the set alone.
            const DWORD generation = index & 0xFFFF0000u;
            if (!pretransformed && generation != D3DTSS_TCI_PASSTHRU)
                want.texGen = static_cast<int>(generation >> 16);
            else if (static_cast<int>(index & 0xFFFF) < layout.texCoordSets)
                want.coordSet = static_cast<int>(index & 0xFFFF);
        }
        UnitState& have = m_units[unit];
        // Sampler states can change while the unit state stays equal, so this is done ahead of the
        // comparison that may skip the unit. The texture has to be bound for it, and recording the
        // name avoids binding it again further down.
        if (want.enabled && want.texture != m_whiteTexture && texture)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            if (have.texture != want.texture)
                glBindTexture(GL_TEXTURE_2D, want.texture);
            have.texture = want.texture;
            PrepareSampler(unit, texture);
        }
        // A change of texGen also counts, because switching between given and generated
        // coordinates moves the translation row even if the matrix itself is untouched.
        if (want.enabled && (m_textureMatrixDirty[unit] || have.texGen != want.texGen))
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            PrepareTextureMatrix(unit, want.texGen != 0);
        }
        if (want == have)
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        if (!want.enabled)
        {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            have = want;
            // Records the binding of 0 that follows, so that a later use of any texture is seen as
            // a change.
            have.texture = 0;
            glBindTexture(GL_TEXTURE_2D, 0);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        // Real textures were bound above; only the white one can still differ here.
        if (have.texture != want.texture)
            glBindTexture(GL_TEXTURE_2D, want.texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, want.combineRgb);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, want.combineAlpha);
        static constexpr GLenum kSourceRgb[] = {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB};
        static constexpr GLenum kOperandRgb[] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
        static constexpr GLenum kSourceAlpha[] = {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA};
        static constexpr GLenum kOperandAlpha[] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
        for (int i = 0; i < 3; ++i)
        {
            glTexEnvi(GL_TEXTURE_ENV, kSourceRgb[i], want.sourceRgb[i]);
            glTexEnvi(GL_TEXTURE_ENV, kOperandRgb[i], want.operandRgb[i]);
            glTexEnvi(GL_TEXTURE_ENV, kSourceAlpha[i], want.sourceAlpha[i]);
            glTexEnvi(GL_TEXTURE_ENV, kOperandAlpha[i], want.operandAlpha[i]);
        }
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, want.scaleRgb);
        float factor[4];
        ColorToFloats(want.factor, factor);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        if (want.texGen != 0)
        {
            GLenum mode = GL_REFLECTION_MAP;
            // texGen holds the generation value shifted down by 16, so shifting it back makes it
            // comparable with the D3DTSS_TCI constants. The camera-space reflection vector is the
            // default mode.
            switch (want.texGen << 16)
            {
            case D3DTSS_TCI_CAMERASPACENORMAL:
                mode = GL_NORMAL_MAP;
                break;
            case D3DTSS_TCI_CAMERASPACEPOSITION:
                mode = GL_EYE_LINEAR;
                break;
            case D3DTSS_TCI_SPHEREMAP:
                mode = GL_SPHERE_MAP;
                break;
            default:
                break;
            }
            if (mode == GL_EYE_LINEAR)
            {
                // Eye planes are taken through the modelview when given: give them under
                // the identity so the coordinates are the camera-space position.
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                glLoadIdentity();
                static constexpr float kPlanes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
                glTexGenfv(GL_S, GL_EYE_PLANE, kPlanes[0]);
                glTexGenfv(GL_T, GL_EYE_PLANE, kPlanes[1]);
                glTexGenfv(GL_R, GL_EYE_PLANE, kPlanes[2]);
                glPopMatrix();
            }
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLint>(mode));
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLint>(mode));
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            // GL defines sphere mapping for S and T only; asking for it on R is an error, so R is
            // switched off.
            if (mode != GL_SPHERE_MAP)
            {
                glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, static_cast<GLint>(mode));
                glEnable(GL_TEXTURE_GEN_R);
            }
            else
                glDisable(GL_TEXTURE_GEN_R);
        }
        else
        {
            // Generation overrides the coordinate array, so it must be off for a unit that takes
            // its coordinates from the vertices.
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
        }
        // Recorded only after everything has been sent, so the next draw compares with what GL
        // really holds.
        have = want;
    }
}
