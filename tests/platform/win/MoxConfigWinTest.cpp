// Filled in as the layer lands.
