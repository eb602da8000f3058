// The racing game's sounds: every cue its code plays, synthesised (engine
// hum whose harmonics and exhaust beat follow the rpm through the pitch,
// noise bursts with a ringing panel for crashes, a wandering whistle for
// squealing tyres, looping noise for scrapes, tones for the countdown and
// the menu), written as 16-bit PCM WAV files, described in the project
// "sound/vyrant.xap" and built into the banks "sound/vyrant.xgs", ".xwb" and
// ".xsb" by the engine's bank builder. One table below drives the project
// text and the banks, so the two always agree.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "output.h"
#include "parts.h"
#include "platform/xact/xactbuild.h"
#include "synth.h"

namespace datagen {
namespace {

const char* const BANK = "vyrant";

} // namespace

size_t frames(double seconds)
{
    return size_t(seconds * RATE);
}

// A one-pole low-pass of the given corner.
void lowPass(tSamples& s, double hz)
{
    const double a = 1.0 - std::exp(-2.0 * M_PI * hz / RATE);
    double y = 0.0;
    for (double& x : s) x = y += a * (x - y);
}

void highPass(tSamples& s, double hz)
{
    tSamples low = s;
    lowPass(low, hz);
    for (size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

// The end of a loop is blended into its start, so it wraps without a click.
void makeLoop(tSamples& s, size_t fade)
{
    if (s.size() <= 2 * fade) return;
    const size_t n = s.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
        const double f = double(i) / fade;
        s[i] = s[i] * f + s[n + i] * (1.0 - f);
    }
    s.resize(n);
}

// Engine hum: a firing note with its harmonics, the "on" sound (under
// throttle) brighter and rougher than the "off" sound. Each firing also
// puffs a short burst of exhaust noise, locked to the note, which gives the
// engine its beat. Whole periods in one second, so the loop is seamless; the
// cue's pitch follows the rpm, and every harmonic and puff with it.
tSamples engine(double f0, double brightness, double roughness, uint32_t seed)
{
    tSamples s(RATE);
    cNoise noise(seed);
    tSamples grit(RATE), exhaust(RATE);
    for (double& g : grit) g = noise.next();
    for (double& e : exhaust) e = noise.next();
    lowPass(grit, 4 * f0);
    lowPass(exhaust, 12 * f0);
    highPass(exhaust, 2 * f0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        double v = 0.0;
        for (int h = 1; h <= 10; ++h)
            v += std::pow(brightness, h - 1) / h * std::sin(2.0 * M_PI * h * f0 * t + 0.7 * h);
        v += 0.35 * std::sin(M_PI * f0 * t); // the half-order rumble of a four-stroke
        v *= 1.0 + roughness * grit[i];
        const double puff = std::pow(0.5 + 0.5 * std::cos(2.0 * M_PI * f0 * t), 6);
        v += 2.4 * roughness * puff * exhaust[i];
        s[i] = v;
    }
    return s;
}

// A crash: a burst of filtered noise with a low thump under it.
tSamples burst(double seconds, double decay, double corner, double thumpHz, double thump, uint32_t seed)
{
    tSamples s(frames(seconds));
    cNoise noise(seed);
    for (double& x : s) x = noise.next();
    lowPass(s, corner);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        s[i] = s[i] * std::exp(-t / decay) + thump * std::sin(2.0 * M_PI * thumpHz * t) * std::exp(-t / (decay * 0.5));
    }
    return s;
}

// A looping hiss (scrape, skid, nitro), with an optional whine in it.
tSamples hiss(double low, double high, double whineHz, double whine, double wobbleHz, uint32_t seed)
{
    tSamples s(frames(1.0) + frames(0.05));
    cNoise noise(seed);
    for (double& x : s) x = noise.next();
    lowPass(s, high);
    highPass(s, low);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        const double wobble = 1.0 + 0.03 * std::sin(2.0 * M_PI * wobbleHz * t);
        s[i] = s[i] * (1.0 + 0.3 * std::sin(2.0 * M_PI * wobbleHz * t)) +
               whine * std::sin(2.0 * M_PI * whineHz * t * wobble);
    }
    makeLoop(s, frames(0.05));
    return s;
}

// Notes one after another, sine or square, each with a short attack and
// release; 0 Hz is a rest.
tSamples melody(const std::vector<tNote>& notes, bool square)
{
    tSamples s;
    for (const tNote& n : notes) {
        const size_t count = frames(n.seconds);
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / RATE;
            const double envelope = std::min({1.0, t / 0.005, (n.seconds - t) / 0.03});
            double v = n.hz > 0.0 ? std::sin(2.0 * M_PI * n.hz * t) : 0.0;
            if (square) v = v >= 0.0 ? 0.6 : -0.6;
            s.push_back(v * std::max(0.0, envelope));
        }
    }
    return s;
}

namespace {

// A crash into metal: the burst and thump of `burst`, with the struck
// panel ringing on in a few inharmonic partials of `ringHz`.
tSamples crash(double seconds, double decay, double corner, double thumpHz, double thump, double ringHz, uint32_t seed)
{
    tSamples s = burst(seconds, decay, corner, thumpHz, thump, seed);
    const double partials[][2] = {{1.0, 0.5}, {2.76, 0.3}, {5.4, 0.18}, {8.93, 0.1}};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        double ring = 0.0;
        for (const auto& p : partials)
            ring += p[1] * std::sin(2.0 * M_PI * ringHz * p[0] * t) * std::exp(-t * p[0] / (decay * 3.0));
        s[i] += 0.6 * ring * std::min(1.0, t / 0.004);
    }
    return s;
}

// A tyre's squeal: a whistle near `hz` whose pitch wanders as the rubber
// grips and slips, with its overtones and flutter, over the hiss of the
// tyre on the tarmac. Loops.
tSamples squeal(double hz, double hiss, uint32_t seed)
{
    tSamples s(frames(1.0) + frames(0.05)), rub(s.size()), drift(s.size());
    cNoise noise(seed);
    for (double& x : rub) x = noise.next();
    lowPass(rub, 4000);
    highPass(rub, 700);
    for (double& x : drift) x = noise.next();
    lowPass(drift, 3.0);
    double most = 1e-9;
    for (double x : drift) most = std::max(most, std::fabs(x));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / RATE;
        const double f = hz * (1.0 + 0.08 * drift[i] / most + 0.01 * std::sin(2.0 * M_PI * 17.0 * t));
        phase += 2.0 * M_PI * f / RATE;
        const double flutter = 0.75 + 0.25 * std::sin(2.0 * M_PI * 11.0 * t);
        s[i] =
            flutter * (std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase)) + hiss * rub[i];
    }
    makeLoop(s, frames(0.05));
    return s;
}

// The menu's chimes: each note a struck tone with two overtones that rings
// on a little past its turn under the next one, softer than a plain beep.
tSamples chime(const std::vector<tNote>& notes)
{
    double length = 0.0;
    for (const tNote& n : notes) length += n.seconds;
    const double ring = 0.18;
    tSamples s(frames(length + ring), 0.0);
    size_t start = 0;
    for (const tNote& n : notes) {
        const size_t count = frames(n.seconds + ring);
        for (size_t i = 0; i < count && start + i < s.size(); ++i) {
            const double t = double(i) / RATE;
            const double envelope = std::min(1.0, t / 0.003) * std::exp(-t / (0.35 * (n.seconds + ring)));
            const double w = 2.0 * M_PI * n.hz * t;
            if (n.hz > 0.0)
                s[start + i] += envelope * (std::sin(w) + 0.4 * std::sin(2.0 * w) * std::exp(-t / 0.05) +
                                            0.15 * std::sin(3.0 * w) * std::exp(-t / 0.03));
        }
        start += frames(n.seconds);
    }
    return s;
}

// A swish of air as a page slides past: noise swelling and fading, its
// colour rising from `from` to `to` Hz.
tSamples swish(double seconds, double from, double to, uint32_t seed)
{
    tSamples s(frames(seconds));
    cNoise noise(seed);
    double low = 0.0, lower = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double f = double(i) / double(s.size());
        const double corner = from + (to - from) * f;
        const double a = 1.0 - std::exp(-2.0 * M_PI * corner / RATE);
        low += a * (noise.next() - low);
        lower += a * (low - lower);
        const double envelope = std::pow(std::sin(M_PI * f), 2);
        s[i] = (low - lower) * envelope;
    }
    return s;
}

} // namespace

// Peak at `peak` of full scale, as signed 16-bit little-endian frames.
std::string pcm(const tSamples& s, double peak)
{
    double most = 1e-9;
    for (double x : s) most = std::max(most, std::fabs(x));
    std::string out;
    out.reserve(s.size() * 2);
    for (double x : s) {
        const long v = std::lround(x / most * peak * 32767.0);
        const uint16_t u = uint16_t(int16_t(std::clamp(v, -32767L, 32767L)));
        out.push_back(char(u & 0xFF));
        out.push_back(char(u >> 8));
    }
    return out;
}

std::string wav(const std::string& samples)
{
    std::string out;
    auto tag = [&](const char* t) { out.append(t, 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) { out.push_back(char(v & 0xFF)), out.push_back(char(v >> 8)); };
    tag("RIFF");
    u32(uint32_t(36 + samples.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(RATE);
    u32(RATE * 2); // bytes a second
    u16(2);        // bytes a frame
    u16(16);       // bits
    tag("data");
    u32(uint32_t(samples.size()));
    return out + samples;
}

namespace {

// The project's categories, variables and RPC presets.
enum tCategory : uint16_t { GLOBAL, DEFAULT, MUSIC };

platform::tXactProject projectFrame(const std::string& bank)
{
    platform::tXactProject p;
    p.categories = {{"Global", -1, 1.0f}, {"Default", GLOBAL, 1.0f}, {"Music", GLOBAL, 1.0f}};
    // Cue variables the game sets: the engine's rpm and load, a cue's volume
    // (0..1) and pitch (-1..1 octave), and the distance of a 3D cue.
    p.variables = {{"rpm", false, false, 800.0f, 0.0f, 10000.0f},
                   {"load", false, false, 0.0f, -1.0f, 1.0f},
                   {"volume", false, false, 1.0f, 0.0f, 1.0f},
                   {"pitch", false, false, 0.0f, -1.0f, 1.0f},
                   {"Distance", false, false, 0.0f, 0.0f, 100000.0f}};
    const uint16_t RPM = 0, LOAD = 1, VOLUME = 2, PITCH = 3, DISTANCE_VARIABLE = 4;
    // Volume curves in decibels, pitch curves in semitones.
    p.rpcs.resize(6);
    p.rpcs[CUE_VOLUME].curves = {
        {VOLUME, 0, {{0.0f, -96.0f, 0}, {0.05f, -26.0f, 0}, {0.25f, -12.0f, 0}, {0.5f, -6.0f, 0}, {1.0f, 0.0f, 0}}}};
    p.rpcs[CUE_PITCH].curves = {{PITCH, 1, {{-1.0f, -12.0f, 0}, {1.0f, 12.0f, 0}}}};
    p.rpcs[DISTANCE].curves = {
        {DISTANCE_VARIABLE, 0, {{0.0f, 0.0f, 0}, {15.0f, -4.0f, 0}, {60.0f, -14.0f, 0}, {250.0f, -40.0f, 0}}}};
    // The engine waves are made at 3000 rpm: 12 log2(rpm / 3000) semitones.
    std::vector<platform::tXactProjectRpcPoint> rpm;
    for (float r : {800.0f, 1200.0f, 1800.0f, 2500.0f, 3000.0f, 4000.0f, 5000.0f, 6500.0f, 8000.0f, 10000.0f})
        rpm.push_back({r, float(std::clamp(12.0 * std::log2(r / 3000.0), -24.0, 24.0)), 0});
    p.rpcs[ENGINE_RPM].curves = {{RPM, 1, rpm}};
    p.rpcs[ENGINE_ON_LOAD].curves = {{LOAD, 0, {{-1.0f, -14.0f, 0}, {0.0f, -5.0f, 0}, {1.0f, 0.0f, 0}}}};
    p.rpcs[ENGINE_OFF_LOAD].curves = {{LOAD, 0, {{-1.0f, 0.0f, 0}, {0.0f, -3.0f, 0}, {1.0f, -16.0f, 0}}}};
    p.waveBankName = bank;
    p.soundBankName = bank;
    return p;
}

const char* const RPC_NAMES[] = {"CueVolume", "CuePitch", "Distance", "EngineRpm", "EngineOnLoad", "EngineOffLoad"};
const char* const VARIABLE_NAMES[] = {"rpm", "load", "volume", "pitch", "Distance"};

std::vector<tCue> cues()
{
    std::vector<tCue> list;
    const std::vector<uint16_t> plain = {CUE_VOLUME, CUE_PITCH, DISTANCE};
    auto add = [&](const std::string& name, tSamples s, bool loop, float volume, std::vector<uint16_t> rpcs = {},
                   uint16_t release = 0) {
        if (rpcs.empty()) rpcs = plain;
        list.push_back({name, std::move(s), loop, volume, std::move(rpcs), release});
    };
    // Engines: car 1 a mid coupe, car 2 a small buzzing four, car 3 a deep
    // big engine; each a note at 3000 rpm.
    const struct {
        const char* car;
        double hz, bright;
    } engines[] = {{"car1", 100.0, 0.62}, {"car2", 124.0, 0.7}, {"car3", 76.0, 0.55}};
    uint32_t seed = 1;
    for (const auto& e : engines) {
        add(std::string(e.car) + "_on", engine(e.hz, e.bright, 0.25, seed++), true, -2.0f,
            {CUE_VOLUME, DISTANCE, ENGINE_RPM, ENGINE_ON_LOAD}, 150);
        add(std::string(e.car) + "_off", engine(e.hz, e.bright * 0.7, 0.1, seed++), true, -4.0f,
            {CUE_VOLUME, DISTANCE, ENGINE_RPM, ENGINE_OFF_LOAD}, 150);
    }
    // Crashes against walls and things, biggest first.
    add("crash_extrabig", crash(1.4, 0.35, 3000, 45, 1.2, 180, seed++), false, 0.0f);
    add("crash_big", crash(1.0, 0.25, 2500, 55, 1.0, 220, seed++), false, 0.0f);
    add("crash_med", crash(0.7, 0.16, 3500, 70, 0.7, 300, seed++), false, -2.0f);
    add("crash_small", crash(0.45, 0.09, 5000, 90, 0.5, 420, seed++), false, -4.0f);
    add("crash_verysmall", burst(0.3, 0.05, 6000, 120, 0.3, seed++), false, -6.0f);
    for (int i = 1; i <= 3; ++i)
        add("crash_" + std::to_string(i),
            crash(0.8, 0.12 + 0.05 * i, 2500 + 800 * i, 50 + 15 * i, 0.8, 200 + 60 * i, seed++), false, -2.0f);
    add("carcar_big", crash(0.9, 0.2, 1800, 65, 1.1, 260, seed++), false, 0.0f);
    add("carcar_med", crash(0.6, 0.12, 2200, 80, 0.8, 340, seed++), false, -2.0f);
    add("carcar_verysmall", burst(0.3, 0.05, 3000, 110, 0.4, seed++), false, -6.0f);
    for (int i = 0; i < 9; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "simblock.%03d", i);
        add(name, burst(0.5, 0.1, 1500 + 300 * i, 60 + 10 * i, 0.9, seed++), false, -3.0f);
    }
    add("roadsign", burst(0.8, 0.3, 7000, 310, 0.9, seed++), false, -3.0f); // a ringing post
    add("kasztni", burst(0.5, 0.1, 1200, 50, 1.0, seed++), false, -3.0f);   // a dull box
    add("garbage_container", burst(0.9, 0.3, 2500, 180, 1.0, seed++), false, -3.0f);
    add("woobox", burst(0.4, 0.07, 2000, 140, 0.6, seed++), false, -4.0f);
    // Running effects.
    add("surlodas", hiss(800, 6000, 0, 0.0, 13, seed++), true, -6.0f, plain, 100);       // metal scrape
    add("skid", squeal(1050, 0.4, seed++), true, -6.0f, plain, 150);                     // tyre squeal
    add("sodrodas_mely", squeal(620, 0.8, seed++), true, -6.0f, plain, 200);             // drift
    add("nitro", hiss(200, 5000, 0, 0.0, 2, seed++), true, -5.0f, plain, 200);
    add("NitroUse", burst(0.6, 0.25, 6000, 0, 0.0, seed++), false, -3.0f);
    add("nitroready", melody({{880, 0.08}, {0, 0.03}, {1320, 0.12}}, false), false, -6.0f);
    add("gear_change", burst(0.12, 0.02, 1200, 160, 0.8, seed++), false, -8.0f);
    add("horn", melody({{392, 0.45}}, true), false, -6.0f);
    // The race: countdown, laps, the finish, announcements.
    add("countdown", melody({{440, 0.25}}, false), false, -3.0f);
    add("countdown_go", melody({{880, 0.6}}, false), false, -3.0f);
    add("lap", melody({{660, 0.12}, {880, 0.2}}, false), false, -4.0f);
    add("versenyvege", melody({{523, 0.18}, {659, 0.18}, {784, 0.18}, {1047, 0.5}}, true), false, -4.0f);
    add("knockout", melody({{392, 0.15}, {0, 0.05}, {294, 0.3}}, false), false, -5.0f); // last in a knockout
    add("position_prediction", melody({{740, 0.1}, {0, 0.04}, {740, 0.1}}, false), false, -6.0f);
    add("fehervillanas", burst(1.2, 0.5, 9000, 0, 0.0, seed++), false, -6.0f); // the white flash
    for (int i = 1; i <= 3; ++i) {
        const double base = 440.0 * std::pow(2.0, (i - 1) / 3.0);
        add("cooldrift0" + std::to_string(i), melody({{base, 0.1}, {base * 1.5, 0.2}}, false), false, -6.0f);
        add("item0" + std::to_string(i), melody({{base * 2, 0.06}, {base * 2.5, 0.06}, {base * 3, 0.1}}, false), false,
            -6.0f);
        add("wind0" + std::to_string(i), hiss(150 + 50 * i, 900 + 300 * i, 0, 0.0, 0.5 + 0.3 * i, seed++), true, -10.0f,
            plain, 300);
    }
    add("score", melody({{1047, 0.05}}, false), false, -8.0f);
    add("pontszamlalas", melody({{1319, 0.03}}, false), false, -8.0f); // the score count's tick
    // The menu.
    add("menutilt", chime({{587, 0.05}}), false, -8.0f);
    add("menucarselect", chime({{523, 0.06}, {784, 0.1}}), false, -6.0f);
    add("menu_closedmap", melody({{330, 0.08}, {247, 0.14}}, true), false, -8.0f);
    add("fomenusuhog", swish(0.3, 600, 3000, seed++), false, -10.0f);    // a page swish
    add("terkepsuhog", swish(0.45, 300, 1800, seed++), false, -10.0f);   // the map swish
    add("menu_atfordul", swish(0.25, 2500, 700, seed++), false, -10.0f); // the race box turning back
    add("menu_unlockpopup", chime({{523, 0.08}, {659, 0.08}, {784, 0.08}, {1047, 0.2}}), false, -6.0f);
    // The menus' own cues: a step between items, a choice, a step back, the
    // race windows' confirm and step, and the start of a race.
    add("menu_move", chime({{784, 0.04}}), false, -10.0f);
    add("menu_select", chime({{659, 0.05}, {988, 0.08}}), false, -8.0f);
    add("menu_back", chime({{494, 0.05}, {330, 0.08}}), false, -8.0f);
    add("menube", chime({{698, 0.05}, {1047, 0.08}}), false, -8.0f);
    add("menustep", chime({{880, 0.03}}), false, -10.0f);
    add("menu_racestart", melody({{523, 0.1}, {784, 0.1}, {1047, 0.25}}, true), false, -6.0f);
    add("summary_screen", melody({{392, 0.15}, {523, 0.3}}, false), false, -6.0f);
    // The notice of an achievement earned in the race.
    add("achievement", melody({{1175, 0.1}, {1568, 0.25}}, false), false, -4.0f);
    // The cut scene's ambience loops, one per kind of place.
    const struct {
        const char* name;
        double low, high, wobbleHz;
    } ambiences[] = {{"amb_cityday", 120, 2500, 0.3},   {"amb_cityday2", 150, 3000, 0.4},
                     {"amb_citynight", 90, 1500, 0.2},  {"amb_termeszet", 400, 6000, 0.8},
                     {"amb_harbour", 60, 1200, 0.15},   {"amb_epitkezes", 200, 4000, 1.5}};
    for (const auto& a : ambiences) add(a.name, hiss(a.low, a.high, 0, 0.0, a.wobbleHz, seed++), true, -14.0f, plain, 300);
    return list;
}

std::string xapNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6f", v);
    return text;
}

// The project text as the sound authoring tool keeps it; volumes in
// hundredths of a decibel, pitches in hundredths of a semitone.
std::string xapText(const platform::tXactProject& p, const std::vector<tCue>& list, const std::string& waveFolder)
{
    const std::string& BANK = p.soundBankName;
    std::string out = "Signature = XACT3;\nVersion = 18;\n\nOptions\n{\n}\n\nGlobal Settings\n{\n";
    for (const auto& c : p.categories) {
        out += "\tCategory\n\t{\n\t\tName = " + c.name + ";\n";
        if (c.parent >= 0)
            out += "\t\tCategory Entry\n\t\t{\n\t\t\tName = " + p.categories[size_t(c.parent)].name + ";\n\t\t}\n";
        out += "\t}\n";
    }
    for (const auto& v : p.variables)
        out += "\tVariable\n\t{\n\t\tName = " + v.name +
               ";\n\t\tPublic = 1;\n\t\tGlobal = 0;\n\t\tInitial Value = " + std::to_string(std::lround(v.initial)) +
               ";\n\t\tMin = " + std::to_string(std::lround(v.minimum)) +
               ";\n\t\tMax = " + std::to_string(std::lround(v.maximum)) + ";\n\t}\n";
    for (size_t r = 0; r < p.rpcs.size(); ++r) {
        out += std::string("\tRPC\n\t{\n\t\tName = ") + RPC_NAMES[r] + ";\n";
        for (const auto& c : p.rpcs[r].curves) {
            out += "\t\tRPC Curve\n\t\t{\n\t\t\tName = " + std::to_string(c.variable + 1) + ":" + RPC_NAMES[r] +
                   ";\n\t\t\tProperty = " + std::to_string(c.parameter) +
                   ";\n\t\t\tSound = 1;\n\t\t\tVariable Entry\n\t\t\t{\n\t\t\t\tName = " + VARIABLE_NAMES[c.variable] +
                   ";\n\t\t\t}\n";
            for (const auto& point : c.points)
                out += "\t\t\tRPC Point\n\t\t\t{\n\t\t\t\tX = " + xapNumber(point.x) +
                       ";\n\t\t\t\tY = " + xapNumber(point.y * 100.0) +
                       ";\n\t\t\t\tCurve = " + std::to_string(point.curve) + ";\n\t\t\t}\n";
            out += "\t\t}\n";
        }
        out += "\t}\n";
    }
    out += "}\n\nWave Bank\n{\n\tName = " + std::string(BANK) + ";\n";
    for (const tCue& c : list) {
        out += "\tWave\n\t{\n\t\tName = " + c.name + ";\n\t\tFile = " + waveFolder + c.name + ".wav;\n";
        if (c.loop)
            out += "\t\tCache\n\t\t{\n\t\t\tFormat Tag = 0;\n\t\t\tChannels = 1;\n\t\t\tSampling Rate = " +
                   std::to_string(RATE) +
                   ";\n\t\t\tBits Per Sample = 1;\n\t\t\tLoop Region Offset = 0;\n"
                   "\t\t\tLoop Region Length = " +
                   std::to_string(c.samples.size()) + ";\n\t\t}\n";
        out += "\t}\n";
    }
    out += "}\n\nSound Bank\n{\n\tName = " + std::string(BANK) + ";\n";
    for (const tCue& c : list) {
        out += "\tSound\n\t{\n\t\tName = " + c.name + ";\n\t\tVolume = " + std::to_string(std::lround(c.volume * 100)) +
               ";\n\t\tPitch = 0;\n\t\tPriority = 0;\n\t\tCategory Entry\n\t\t{\n\t\t\tName = " + "Default;\n\t\t}\n";
        for (uint16_t r : c.rpcs)
            out += std::string("\t\tRPC Entry\n\t\t{\n\t\t\tRPC Name = ") + RPC_NAMES[r] + ";\n\t\t}\n";
        out += "\t\tTrack\n\t\t{\n\t\t\tVolume = 0;\n\t\t\tPlay Wave Event\n\t\t\t{\n\t\t\t\tLoop Count = " +
               std::string(c.loop ? "255" : "0") +
               ";\n\t\t\t\tEvent Header\n\t\t\t\t{\n\t\t\t\t\tTimestamp = 0;\n"
               "\t\t\t\t}\n\t\t\t\tWave Entry\n\t\t\t\t{\n\t\t\t\t\tBank Name = " +
               BANK + ";\n\t\t\t\t\tEntry Name = " + c.name + ";\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n";
    }
    for (const tCue& c : list)
        out += "\tCue\n\t{\n\t\tName = " + c.name +
               ";\n\t\tVariation\n\t\t{\n\t\t\tVariation Type = 3;\n\t\t}\n"
               "\t\tSound Entry\n\t\t{\n\t\t\tName = " +
               c.name +
               ";\n\t\t\tIndex = 0;\n\t\t\tWeight Min = 0;\n"
               "\t\t\tWeight Max = 255;\n\t\t}\n\t}\n";
    return out + "}\n";
}

} // namespace

bool writeSoundBank(cOutput& out, const std::string& bank, const std::string& waveFolder,
                    const std::vector<tCue>& list)
{
    platform::tXactProject project = projectFrame(bank);
    bool ok = true;
    for (size_t i = 0; i < list.size(); ++i) {
        const tCue& c = list[i];
        const std::string samples = pcm(c.samples);
        ok &= out.write("sound/" + waveFolder + c.name + ".wav", wav(samples));
        project.waves.push_back({c.name, 1, RATE, 16, samples, 0, 0});
        platform::tXactProjectSound sound;
        sound.category = DEFAULT;
        sound.volume = c.volume;
        sound.releaseMs = c.releaseMs;
        sound.rpcs = c.rpcs;
        sound.tracks = {{uint16_t(i), 0.0f, uint8_t(c.loop ? 255 : 0)}};
        project.sounds.push_back(sound);
        project.cues.push_back({c.name, uint16_t(i)});
    }
    ok &= out.write("sound/" + bank + ".xap", xapText(project, list, waveFolder));
    ok &= out.write("sound/" + bank + ".xgs", platform::buildXactGlobalSettings(project));
    ok &= out.write("sound/" + bank + ".xwb", platform::buildXactWaveBank(project));
    ok &= out.write("sound/" + bank + ".xsb", platform::buildXactSoundBank(project));
    return ok;
}

bool generateSounds(cOutput& out)
{
    return writeSoundBank(out, BANK, "waves/", cues());
}

} // namespace datagen
