/*
 * Builds the grouped state setters out of the single-state virtual ones, chaining them with && so
 * that the first failure skips the rest. States set before a failure stay set; nothing is rolled
 * back.
 */
#include "engine/render/RenderDevice.h"

bool RenderDevice::SetBlendFunc(int src, int dest, uint32_t factor)
{
    return SetSrcBlend(src) && SetDestBlend(dest) && SetBlendFactor(factor);
}

bool RenderDevice::SetStencil(int func, int ref, uint32_t mask, int failOp, int zFailOp, int passOp)
{
    return SetStencilFunc(func) && SetStencilRef(ref) && SetStencilMask(mask) && SetStencilFail(failOp) &&
           SetStencilZFail(zFailOp) && SetStencilPass(passOp);
}

bool RenderDevice::SetColorStage(int stage, int op, int arg1, int arg2)
{
    // If the second argument fails, the first has already been sent and the operation is not.
    return SetColorArg1(stage, arg1) && SetColorArg2(stage, arg2) && SetColorOp(stage, op);
}

bool RenderDevice::SetAlphaStage(int stage, int op, int arg1, int arg2)
{
    return SetAlphaArg1(stage, arg1) && SetAlphaArg2(stage, arg2) && SetAlphaOp(stage, op);
}

bool RenderDevice::UnsetTexture(int stage)
{
    return SetTexture(stage, nullptr);
}
