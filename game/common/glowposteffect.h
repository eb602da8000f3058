#pragma once

class cSetupLedger;
class IRenderTarget;

// The demo games' glow and colour correction: the scene drawn into the main
// target is reduced into the downsample target, blurred twice (into the
// first, then the second Gaussian target), and the window shows the sharp
// picture with the glow added, looked up in the colour-correction volume
// "/3d.tga". A missing target leaves out the passes that need it.
struct tGlowTargets {
    IRenderTarget* main = nullptr;
    IRenderTarget* downsample = nullptr;
    IRenderTarget* gaussian1 = nullptr;
    IRenderTarget* gaussian2 = nullptr;
};

class IDisplay;

// The four displays, in the order they go into the graph.
struct tGlowPasses {
    IDisplay* displays[4] = {nullptr, nullptr, nullptr, nullptr};
    IRenderTarget* viewTarget = nullptr;
};

tGlowPasses buildGlowPostEffect(cSetupLedger& ledger, const tGlowTargets& targets, IRenderTarget* viewTarget);
// A target links what it draws when it is inserted, so the passes go into
// the graph once the scene is on the main target.
void insertGlowPostEffect(cSetupLedger& ledger, const tGlowPasses& passes);
