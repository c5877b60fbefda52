-- What the DAW tests' Lua scripts share, loaded with dofile from the same folder: progress lines
-- for the runner, failures, and KelmDelay inserted on a stereo track of a new session.
-- A failed check raises an error, which makes ardour7-lua exit non-zero.

local session = {}

-- Ardour's print is buffered; the runner must see each line before a possible hang.
function session.say (...)
	print (...)
	io.stdout:flush ()
end

function session.fail (message)
	error (message, 0)
end

function session.create (folder, name, rate)
	session.say ("STEP creating the session")
	if not create_session (folder, name, rate) then
		session.fail ("Ardour could not create a session in " .. folder)
	end
end

-- The plug-in of the type that Ardour's scan lists with all the given fields, e.g.
-- { name = "KelmDelay", creator = "Kelm Audio" }.
function session.find_plugin_info (type, type_name, fields)
	local seen = {}
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == type then
			local matches = true
			for field, value in pairs (fields) do
				matches = matches and info[field] == value
			end
			if matches then
				return info
			end
			table.insert (seen, info.name .. " by " .. info.creator)
		end
	end
	local wanted = {}
	for field, value in pairs (fields) do
		table.insert (wanted, field .. " " .. value)
	end
	session.fail (string.format ("Ardour's %s list has no plug-in with %s; it has: %s", type_name,
		table.concat (wanted, ", "), #seen > 0 and table.concat (seen, ", ") or "nothing"))
end

function session.new_stereo_track (name)
	local tracks = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	if tracks:size () ~= 1 then
		session.fail ("Ardour could not add a track")
	end
	return tracks:front ()
end

function session.insert (track, processor, index, what)
	if processor:isnil () then
		session.fail ("Ardour could not instantiate " .. what)
	end
	if track:add_processor_by_index (processor, index, nil, true) ~= 0 then
		session.fail ("Ardour could not insert " .. what .. " on the track")
	end
	return processor:to_insert ()
end

-- The plug-in described by the info, instantiated and inserted as the track's nth processor.
function session.insert_plugin (track, info, index)
	return session.insert (track, ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, info.type, ""), index, info.name)
end

return session
