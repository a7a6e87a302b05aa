# Builds the shared scene (static boxes, a kinematic body carrying a trigger, rays cast every physics step)
# from layout.json, plays it for the layout's frames after its warm-up, and prints one RESULT line:
#   RESULT frame_us=<median physics frame> rays_us=<median time of one frame's rays> hits=<ray hits, last
#   frame> enters=<trigger enters over the whole run>
extends Spatial

var layout = {}
var body: KinematicBody
var rays = []
var frame = 0
var last_usec = 0
var frame_times = []
var ray_times = []
var hits = 0
var enters = 0

func vec(a):
	return Vector3(a[0], a[1], a[2])

func _ready():
	var file = File.new()
	if file.open("res://layout.json", File.READ) != OK:
		printerr("peer: no layout.json")
		get_tree().quit(1)
		return
	var parsed = JSON.parse(file.get_as_text())
	file.close()
	if parsed.error != OK:
		printerr("peer: layout.json: ", parsed.error_string)
		get_tree().quit(1)
		return
	layout = parsed.result
	for b in layout["boxes"]:
		var solid = StaticBody.new()
		var shape = CollisionShape.new()
		var box = BoxShape.new()
		box.extents = vec(b["size"]) * 0.5
		shape.shape = box
		solid.add_child(shape)
		solid.translation = vec(b["position"])
		add_child(solid)
	body = KinematicBody.new()
	var body_shape = CollisionShape.new()
	var body_box = BoxShape.new()
	body_box.extents = vec(layout["body"]["size"]) * 0.5
	body_shape.shape = body_box
	body.add_child(body_shape)
	var trigger = Area.new()
	var trigger_shape = CollisionShape.new()
	trigger_shape.shape = body_box
	trigger.add_child(trigger_shape)
	trigger.connect("body_entered", self, "_on_enter")
	body.add_child(trigger)
	body.translation = vec(layout["body"]["start"])
	add_child(body)
	for r in layout["rays"]:
		var origin = vec(r["origin"])
		rays.append([origin, origin + vec(r["direction"]).normalized() * r["length"]])

func _on_enter(other):
	if other != body:
		enters += 1

func _physics_process(delta):
	var now = OS.get_ticks_usec()
	if frame > layout["warmup"]:
		frame_times.append(now - last_usec)
	last_usec = now
	frame += 1
	body.translation = vec(layout["body"]["start"]) + vec(layout["body"]["velocity"]) * (frame * delta)
	var space = get_world().direct_space_state
	var start = OS.get_ticks_usec()
	var found = 0
	for ray in rays:
		if not space.intersect_ray(ray[0], ray[1]).empty():
			found += 1
	if frame > layout["warmup"]:
		ray_times.append(OS.get_ticks_usec() - start)
	hits = found
	if frame >= layout["warmup"] + layout["frames"]:
		frame_times.sort()
		ray_times.sort()
		print("RESULT frame_us=%d rays_us=%d hits=%d enters=%d" % [frame_times[frame_times.size() / 2],
			ray_times[ray_times.size() / 2], hits, enters])
		get_tree().quit(0)
