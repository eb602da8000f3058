// The race's route: the level's "ai_path" graph turned into one ring that
// runs in the race's direction, handed to the race-order service with the
// start line, the race midpoint, the checkpoints and the lap count.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/level/level.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackgps.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/igraph.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "platform/math/vectormath.h"

namespace {

const char* const CORRECT_METHOD = "cBrevoldTrack::correctAiPathDirection";
const char* const INIT_METHOD = "cBrevoldTrack::initAiGraph";

// The fourth component is left out, so a position's w cannot influence which node counts as
// nearest.
float distance3(const Vector4& a, const Vector4& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// This only logs and execution goes on, so a caller that cannot continue has to return by itself.
void assertFailed(const char* method, const char* text)
{
    KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d", text, "game/brevoldtrack/brevoldtrack", __LINE__);
}

} // namespace

// Rewrites the graph's links in place, in three passes: find the node nearest the start line, make
// the links two-way, then walk from that node and keep one outgoing link per node. A walk that
// stops early leaves the nodes it passed trimmed and the others still linked both ways.
void cBrevoldTrack::correctAiPathDirection(IGraph* graph, const Vector4& startPosition, const Matrix3& startRotation)
{
    if (!graph) return;
    const uint32_t nNodes = graph->getNNodes();
    IGraphNode** nodes = graph->getNodes();

    IGraphNode* closest = nullptr;
    float best = FLT_MAX;
    // The comparison is strict, so the first of two equally near nodes wins. With no nodes at all,
    // closest stays null and the check below ends the call before any link is touched.
    for (uint32_t i = 0; i < nNodes; ++i) {
        Vector4 p;
        nodes[i]->getPosition(p);
        const float d = distance3(p, startPosition);
        if (d < best) {
            best = d;
            closest = nodes[i];
        }
    }
    if (!closest) {
        assertFailed(CORRECT_METHOD, "closestNode != NULL");
        return;
    }

    // Every link both ways, so the walk can leave a node in either direction.
    for (uint32_t i = 0; i < nNodes; ++i) {
        IGraphNode* node = nodes[i];
        if (node->getNLinks() > 0) {
            // The links are copied first because the calls in the loop change the lists they come
            // from, and walking the live array meanwhile could read a stale pointer.
            std::vector<IGraphNode*> links(node->getLinks(), node->getLinks() + node->getNLinks());
            for (IGraphNode* linked : links) {
                if (linked == node) continue;
                graph->linkNodePointers(node, linked);
                graph->linkNodePointers(linked, node);
            }
            continue;
        }
        // A node with no links of its own has nothing to mirror, so its pairing is looked for from
        // the other side, in the lists of nodes that point at it.
        for (uint32_t k = 0; k < nNodes; ++k) {
            IGraphNode* other = nodes[k];
            IGraphNode** links = other->getLinks();
            for (uint32_t l = 0; links && l < other->getNLinks(); ++l) {
                if (l == i) continue;
                if (links[l] != node) continue;
                graph->linkNodePointers(other, node);
                graph->linkNodePointers(node, other);
                break;
            }
        }
    }

    // The walk keeps, at each node, the first onward link within about 90
    // degrees of the way it came, and drops the others.
    const Vector3 axis = startRotation.col[0];
    // The race leaves the start line against the first column of its rotation. With a column of
    // (1, 0, 0) the reference is (-1, 0, 0): a neighbour towards -x scores 1 and passes, one
    // towards +x scores -1 and is refused.
    float reference[3] = {-axis.x, -axis.y, -axis.z};
    IGraphNode* current = closest;
    // Bounds a walk that falls into a loop not containing the first node and so would never meet
    // it again. Ten nodes allow 40 steps.
    const uint32_t maxSteps = 4 * nNodes;
    for (uint32_t step = 1;; ++step) {
        const uint32_t nLinks = current->getNLinks();
        IGraphNode** links = current->getLinks();
        if (!links || nLinks == 0) {
            assertFailed(CORRECT_METHOD, "links != NULL");
            return;
        }
        Vector4 p;
        current->getPosition(p);
        IGraphNode* chosen = nullptr;
        float chosenDirection[3] = {};
        for (uint32_t i = 0; i < nLinks && !chosen; ++i) {
            Vector4 q;
            links[i]->getPosition(q);
            float d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
            // The direction is normalised so that the dot product below is a plain cosine. A
            // neighbour at the very same position keeps a zero vector instead of being divided by
            // zero; it scores 0 and passes.
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (length > 0.0f)
                for (float& c : d) c /= length;
            // The small negative limit admits turns up to roughly 90.6 degrees. The link leading
            // straight back scores about -1, which is what stops the walk from reversing.
            if (d[0] * reference[0] + d[1] * reference[1] + d[2] * reference[2] > -0.01f) {
                chosen = links[i];
                for (int c = 0; c < 3; ++c) chosenDirection[c] = d[c];
            }
        }
        if (!chosen) {
            // A dead end: the ring cannot close, and what was walked stays as it is.
            assertFailed(CORRECT_METHOD, "i != nLinks");
            return;
        }
        // Slot 0 is unlinked as often as there were links, counted beforehand because the list
        // shrinks; this relies on the rest closing up after each removal. The links pointer read
        // earlier must not be used from here on, and chosen was already copied out of it.
        for (uint32_t i = 0; i < nLinks; ++i) graph->unlinkNodePointers(current, current->getLinks()[0]);
        graph->linkNodePointers(current, chosen);
        // Each step is measured against the previous one and not against the start heading, which
        // lets the route bend through a full circle.
        for (int c = 0; c < 3; ++c) reference[c] = chosenDirection[c];
        current = chosen;
        if (current == closest || step >= maxSteps) break;
    }
}

// Creates the GPS even when the level has no route, so the race state and the lap count have
// something to point at; killAiGraph is its counterpart.
void cBrevoldTrack::initAiGraph()
{
    IScriptEnvironment* environment = globalLoopScriptComponent ? globalLoopScriptComponent->getEnvironment() : nullptr;
    cBrevoldTrackLoopScriptStruct* race = cBrevoldTrackLoopScript::getRaceState(environment);
    gps = new cBrevoldTrackGPS();
    gps->init();
    if (race) race->gps = gps;
    gps->loopScriptEnvironment = environment;

    auto* level = dynamic_cast<cLevel*>(globalLevel);
    IGraph* graph = level ? level->getGraph("ai_path") : nullptr;
    if (graph) {
        Vector4 start, midpoint;
        Matrix3 startRotation, unused;
        level->getPlaceholderTransform("startline", &start, &startRotation);
        level->getPlaceholderTransform("race_midpoint_", &midpoint, &unused);
        // This has to come before setMap, so that the GPS is given links that already run one way.
        correctAiPathDirection(graph, start, startRotation);
        gps->setMap(graph, Vector3(start.x, start.y, start.z), Vector3(midpoint.x, midpoint.y, midpoint.z));

        float positions[MAX_CHECKPOINTS * 4];
        uint8_t nCheckpoint = 0;
        // Names count up from "checkpoint.01" and the first missing one ends the list: with 01, 02
        // and 04 placed, two checkpoints are taken. Each fills four floats, so "checkpoint.03"
        // would occupy positions 8 to 11.
        while (nCheckpoint < MAX_CHECKPOINTS) {
            char name[32];
            std::snprintf(name, sizeof(name), "checkpoint.%02u", unsigned(nCheckpoint + 1));
            Vector4 at;
            Matrix3 rotation;
            if (!level->getPlaceholderTransform(name, &at, &rotation)) break;
            float* entry = positions + size_t(nCheckpoint) * 4;
            entry[0] = at.x, entry[1] = at.y, entry[2] = at.z, entry[3] = at.w;
            ++nCheckpoint;
        }
        if (nCheckpoint == MAX_CHECKPOINTS) assertFailed(INIT_METHOD, "nCheckpoint < 64");
        gps->setCheckpoints(positions, nCheckpoint);
        // Its nodes and links, once: they go to the graph's debug render, which
        // exists only with the debug-render service.
        graph->print();
    }
    // The mode's lap count is an int32; the GPS keeps its low byte.
    if (int32_t laps = 0; environment && environment->hasParameter("laps") && environment->readField("laps", &laps, INIT_METHOD))
        gps->laps = uint8_t(laps);
}

void cBrevoldTrack::killAiGraph()
{
    if (!gps) return;
    // The race state only borrows the pointer. It is cleared before the delete, and only if it
    // still refers to this GPS, so that another one stored there is left alone.
    if (globalLoopScriptStruct && globalLoopScriptStruct->gps == gps) globalLoopScriptStruct->gps = nullptr;
    gps->destroy();
    delete gps;
    // The null makes a second call return at once.
    gps = nullptr;
}
