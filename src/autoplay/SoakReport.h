#pragma once
/// SoakReport: one JSON line of what the run holds now, written at each checkpoint of a long
/// run (a hub visit; a fresh fighter in the cut test) so that what outlives its level shows
/// as a count that grows: plays, resident memory, heap in use, objects, components by
/// registered type, routines, meshes, textures, unfinished pool jobs, open files, threads, and
/// whether every mesh on the screen holds only finite numbers.
///
///     out << SoakLine(visit, player.Plays().size()) << '\n';
///
/// It walks the loaded scenes: call it at checkpoints, not every frame. Main thread only.

#include <string>

namespace sd::autoplay {

std::string SoakLine(int visit, std::size_t plays);

}  // namespace sd::autoplay
