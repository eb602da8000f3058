#include <gtest/gtest.h>

#include <cmath>

#include "platform/xact/x3daudio.h"
#include "xactfixture.h"

namespace xacttest {
namespace {

struct X3DAudioTest : ::testing::Test {
    X3DAUDIO_HANDLE handle = {};
    X3DAUDIO_LISTENER listener;
    X3DAUDIO_EMITTER emitter;
    float matrix[4] = {};
    float delays[2] = {};
    X3DAUDIO_DSP_SETTINGS dsp;

    void SetUp() override
    {
        ASSERT_EQ(X3DAudioInitialize(SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT, 343.5f, handle), S_OK);
        listener.OrientFront = {0, 0, 1};
        listener.OrientTop = {0, 1, 0};
        emitter.ChannelCount = 1;
        dsp.pMatrixCoefficients = matrix;
        dsp.pDelayTimes = delays;
        dsp.SrcChannelCount = 1;
        dsp.DstChannelCount = 2;
    }
    HRESULT calculate()
    {
        return X3DAudioCalculate(handle, &listener, &emitter,
                                 X3DAUDIO_CALCULATE_MATRIX | X3DAUDIO_CALCULATE_DOPPLER |
                                     X3DAUDIO_CALCULATE_EMITTER_ANGLE,
                                 &dsp);
    }
};

// Each row puts the emitter somewhere and reads the gains left and right.
TEST_F(X3DAudioTest, ThePanFollowsTheAzimuthAndTheDefaultCurveAttenuatesByDistance)
{
    const float h = std::sqrt(0.5f);
    struct tCase {
        X3DAUDIO_VECTOR position;
        float left, right;
    } cases[] = {
        {{0, 0, 1}, h, h},          // ahead: centred
        {{1, 0, 0}, 0.0f, 1.0f},    // to the right
        {{-1, 0, 0}, 1.0f, 0.0f},   // to the left
        {{0, 0, -1}, h, h},         // behind folds onto the centre
        {{4, 0, 0}, 0.0f, 0.25f},   // four times the curve distance: a quarter
        {{0, 0, 0}, h, h},          // on the listener
    };
    for (const tCase& c : cases) {
        emitter.Position = c.position;
        ASSERT_EQ(calculate(), S_OK);
        EXPECT_NEAR(matrix[0], c.left, 1e-5f) << c.position.x << " " << c.position.z;
        EXPECT_NEAR(matrix[1], c.right, 1e-5f) << c.position.x << " " << c.position.z;
    }
    // The listener turned to face +x hears an emitter at +x ahead of it.
    listener.OrientFront = {1, 0, 0};
    emitter.Position = {2, 0, 0};
    ASSERT_EQ(calculate(), S_OK);
    EXPECT_NEAR(matrix[0], matrix[1], 1e-5f);
    EXPECT_FLOAT_EQ(dsp.EmitterToListenerDistance, 2.0f);
}

TEST_F(X3DAudioTest, DopplerComesFromTheVelocitiesAlongTheLineAndTheSpeedOfSound)
{
    emitter.Position = {0, 0, 10};
    struct tCase {
        X3DAUDIO_VECTOR emitterVelocity, listenerVelocity;
        float factor;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 1.0f},
        {{0, 0, -34.35f}, {0, 0, 0}, 343.5f / (343.5f - 34.35f)},  // the emitter approaches
        {{0, 0, 34.35f}, {0, 0, 0}, 343.5f / (343.5f + 34.35f)},   // it recedes
        {{0, 0, 0}, {0, 0, 34.35f}, (343.5f + 34.35f) / 343.5f},   // the listener approaches
        {{5, 0, 0}, {0, 3, 0}, 1.0f},                              // across the line: nothing
        {{0, 0, -1000.0f}, {0, 0, 0}, 1000.0f},                    // capped below the speed of sound
    };
    for (const tCase& c : cases) {
        emitter.Velocity = c.emitterVelocity;
        listener.Velocity = c.listenerVelocity;
        ASSERT_EQ(calculate(), S_OK);
        EXPECT_NEAR(dsp.DopplerFactor, c.factor, c.factor * 1e-4f);
    }
    emitter.DopplerScaler = 0.0f; // switched off
    emitter.Velocity = {0, 0, -100};
    ASSERT_EQ(calculate(), S_OK);
    EXPECT_FLOAT_EQ(dsp.DopplerFactor, 1.0f);
}

TEST_F(X3DAudioTest, TheEmitterAngleAndBadArguments)
{
    emitter.OrientFront = {0, 0, -1}; // facing the listener from ahead of it
    emitter.Position = {0, 0, 5};
    ASSERT_EQ(calculate(), S_OK);
    EXPECT_NEAR(dsp.EmitterToListenerAngle, 0.0f, 1e-5f);
    emitter.OrientFront = {1, 0, 0};
    ASSERT_EQ(calculate(), S_OK);
    EXPECT_NEAR(dsp.EmitterToListenerAngle, 3.14159265f / 2, 1e-5f);

    emitter.Position = {std::nanf(""), 0, 0};
    EXPECT_EQ(calculate(), E_INVALIDARG);
    emitter.Position = {0, 0, 1};
    dsp.SrcChannelCount = 2; // the emitter has one channel
    EXPECT_EQ(calculate(), E_INVALIDARG);
    X3DAUDIO_HANDLE none = {};
    EXPECT_EQ(X3DAudioCalculate(none, &listener, &emitter, X3DAUDIO_CALCULATE_MATRIX, &dsp), E_INVALIDARG);
    EXPECT_EQ(X3DAudioInitialize(0, 0.0f, none), E_INVALIDARG);
    EXPECT_EQ(X3DAudioInitialize(0, std::nanf(""), none), E_INVALIDARG);
}

using Xact3DTest = XactEngineTest;

// The engine-side helpers: the engine's speed of sound, a flat volume curve, and
// the cue's 3D variables.
TEST_F(Xact3DTest, XACT3DCalculateAndApplyFeedTheCue)
{
    start();
    engine->SetGlobalVariable(engine->GetGlobalVariableIndex("SpeedOfSound"), 100.0f);
    X3DAUDIO_HANDLE handle;
    ASSERT_EQ(XACT3DInitialize(engine, handle), S_OK);
    X3DAUDIO_LISTENER listener;
    listener.OrientFront = {0, 0, 1};
    listener.OrientTop = {0, 1, 0};
    X3DAUDIO_EMITTER emitter;
    emitter.OrientFront = {0, 0, 1};
    emitter.ChannelCount = 1;
    emitter.Position = {0, 0, 50};
    emitter.Velocity = {0, 0, -50};
    float matrix[2];
    X3DAUDIO_DSP_SETTINGS dsp;
    dsp.pMatrixCoefficients = matrix;
    dsp.SrcChannelCount = 1;
    dsp.DstChannelCount = 2;
    ASSERT_EQ(XACT3DCalculate(handle, &listener, &emitter, &dsp), S_OK);
    EXPECT_EQ(emitter.pVolumeCurve, nullptr);
    EXPECT_NEAR(matrix[0], std::sqrt(0.5f), 1e-5f); // 50 away, no attenuation: the project's curves do it
    EXPECT_NEAR(dsp.DopplerFactor, 2.0f, 1e-4f);     // 100 / (100 - 50)

    IXACT3Cue* cue = prepare("plain");
    ASSERT_EQ(XACT3DApply(&dsp, cue), S_OK);
    XACTVARIABLEVALUE v = 0;
    cue->GetVariable(cue->GetVariableIndex("Distance"), &v);
    EXPECT_FLOAT_EQ(v, 50.0f);
    cue->GetVariable(cue->GetVariableIndex("DopplerPitchScalar"), &v);
    EXPECT_NEAR(v, 2.0f, 1e-4f);
    cue->GetVariable(cue->GetVariableIndex("OrientationAngle"), &v);
    EXPECT_NEAR(v, 180.0f, 1e-3f); // the emitter faces away

    // The Doppler scalar raises the pitch: the 480 frames play in 240.
    cue->Play();
    std::vector<float> out = mix(600);
    EXPECT_NEAR(out[0], 0.5f * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(out[2 * 238], 0.5f * std::sqrt(0.5f), 1e-4f);
    EXPECT_FLOAT_EQ(out[2 * 245], 0.0f);
    cue->Destroy();
}

} // namespace
} // namespace xacttest
