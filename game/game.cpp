// The game: one folder per subsystem (core, flight, missions, view, frontend, world, scenes).
