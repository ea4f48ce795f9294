// Dots that a picture of block symbols would lose: a cell of the terminal covers many pixels
// and shows two colours, so a lone bright pixel (a star of the dot tunnel, a spark) is
// averaged away. Before such a picture is drawn, each dot is spread over a box of pixels
// of about a quarter of a cell, so it keeps a symbol of its own.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

// pixels: width x height, 0x00RRGGBB. A dot is a pixel brighter than at least six of its
// eight neighbours by a clear step, or a little brighter than six or more neighbours of one
// colour (dim dots on a flat backdrop); it is written over the darker pixels of the box of
// box_width x box_height (on a grid of such boxes) that holds it. Pixels that are no dot stay as
// they are.
void SpreadDots(std::vector<uint32_t>& pixels, int width, int height, int box_width,
                int box_height);

}  // namespace host
