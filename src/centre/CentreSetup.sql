-- A training centre's server made ready for its seats, run by `cvcourse centre-setup` as a
-- user that may make roles, after the roster's tables and `centre.roles` (the names of
-- the four group roles) are there. Run again on a centre set up before: it brings every
-- table, routine and grant to this version and takes nothing away.
--
-- Who does what (every login is a member of one group role):
--   the seat's login   reads the course registrations, the courses and the roster's names,
--                      IDs and directories; makes a new student (centre.new_student)
--   a student          signs in as a login of their own, made by centre.new_student with
--                      the password's SCRAM verifier; reads and writes their own journal
--                      alone; holds their sign-in lock; changes their own password
--   the teacher        reads everything, writes nothing
--   the manager        what the teacher reads, and removes, restores, moves and gives
--                      passwords to students; nothing is ever dropped at once
--
-- Every routine runs as the setup's user with the system's catalog alone on its search
-- path, so that a caller's own objects are never found first, and checks the names it
-- is given; every name reaches SQL through format('%I'), every value through %L.

ALTER TABLE centre.students ADD COLUMN IF NOT EXISTS login text;

-- One row per student's login: the row its sign-in locks (FOR UPDATE, held for the
-- session, so that a student is signed in at one seat at a time). Nothing else ever
-- writes it while it may be locked.
CREATE TABLE IF NOT EXISTS centre.logins (
    login text PRIMARY KEY,
    seat text
);
ALTER TABLE centre.logins ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS own_login ON centre.logins;
CREATE POLICY own_login ON centre.logins USING (login = session_user);

-- Whether a student's password is set, still to be given ('none') or one the manager
-- gave, to be replaced at the first sign-in ('one-time').
CREATE TABLE IF NOT EXISTS centre.passwords (
    login text PRIMARY KEY,
    state text NOT NULL DEFAULT 'set' CHECK (state IN ('set', 'none', 'one-time'))
);
ALTER TABLE centre.passwords ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS own_password ON centre.passwords;
CREATE POLICY own_password ON centre.passwords USING (login = session_user);

-- A removed student's journal, renamed out of the way, until it is restored or purged.
CREATE TABLE IF NOT EXISTS centre.trash (
    trashed text PRIMARY KEY,
    journal text NOT NULL,
    course_folded text,
    student_id text,
    folded text,
    name text,
    path text,
    removed timestamptz NOT NULL DEFAULT now()
);
CREATE SEQUENCE IF NOT EXISTS centre.trash_numbers;

-- The version of this setup, which seats compare with their own at start: a seat and its
-- centre's setup must be of one version.
CREATE TABLE IF NOT EXISTS centre.setup (
    version integer NOT NULL
);

-- The schema of the journal in the student directory `dir` (absolute and clean), as the
-- program names it: the directory's own name kept readable, the digest of the whole
-- path keeping two students' "ab" apart. The student's login has the same name.
CREATE OR REPLACE FUNCTION centre.journal_of(dir text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog, pg_temp AS $body$
    SELECT 'journal_'
           || left(regexp_replace(lower(regexp_replace(dir, '^.*/', '')), '[^a-z0-9]+', '_', 'g'), 32)
           || '_' || left(encode(sha256(convert_to('journal_' || dir, 'UTF8')), 'hex'), 12)
$body$;

-- A student directory the program may name a journal after: absolute and clean.
CREATE OR REPLACE FUNCTION centre.check_directory(dir text) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    IF dir IS NULL OR dir !~ '^/' OR dir ~ '//' OR dir ~ '(^|/)\.\.?(/|$)' OR (dir <> '/' AND dir ~ '/$') THEN
        RAISE EXCEPTION 'a student''s directory must be an absolute path, written plainly: %', coalesce(dir, '(none)')
            USING ERRCODE = '22023';
    END IF;
END
$body$;

CREATE OR REPLACE FUNCTION centre.check_verifier(verifier text) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    -- Only the verifier computed on the seat: a password in clear would reach the
    -- server's log of statements.
    IF verifier IS NULL OR verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' THEN
        RAISE EXCEPTION 'a password reaches the centre as its SCRAM-SHA-256 verifier only' USING ERRCODE = '28P01';
    END IF;
END
$body$;

-- A course or a journal given to the roles that may reach it: a course to every role to
-- read; a journal to its student's login (made, without a password, where there is none:
-- a journal brought in, or a centre of an older design) and to the teacher and the
-- manager to read. Whatever the seat's role held in a journal before is taken back.
CREATE OR REPLACE FUNCTION centre.share(target text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    r record;
BEGIN
    SELECT * INTO STRICT r FROM centre.roles;
    IF target !~ '^(course|journal)_[a-z0-9_]+$' THEN
        RAISE EXCEPTION 'only courses and journals are shared with the centre''s roles: %', target
            USING ERRCODE = '42501';
    END IF;
    IF target LIKE 'course\_%' THEN
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I, %I, %I, %I', target, r.seat, r.teacher, r.manager, r.student);
        EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I, %I, %I, %I', target, r.seat, r.teacher, r.manager, r.student);
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = target) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN IN ROLE %I', target, r.student);
        INSERT INTO centre.passwords (login, state) VALUES (target, 'none')
            ON CONFLICT (login) DO UPDATE SET state = 'none';
    ELSE
        INSERT INTO centre.passwords (login, state) VALUES (target, 'none') ON CONFLICT (login) DO NOTHING;
    END IF;
    INSERT INTO centre.logins (login) VALUES (target) ON CONFLICT (login) DO NOTHING;
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM %I', target, r.seat);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM %I', target, r.seat);
    EXECUTE format('REVOKE ALL ON SCHEMA %I FROM %I', target, r.seat);
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I, %I, %I', target, target, r.teacher, r.manager);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I', target, target);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO %I', target, target);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I, %I', target, r.teacher, r.manager);
    -- The manager keeps the roster's names and the journal's own in step.
    IF to_regclass(format('%I.student', target)) IS NOT NULL THEN
        EXECUTE format('GRANT UPDATE (name, firstname) ON %I.student TO %I', target, r.manager);
    END IF;
END
$body$;

-- A journal made whole in one go from a course (or another journal): its domains, tables
-- with their rows, keys, indexes, the names as the program declared them, and counters
-- that go on after the rows copied. Names are read while the source is on the search
-- path and made while the target is, so the copy's columns stand on the copy's own
-- domains and nothing of it depends on the source. Never over a schema that exists.
CREATE OR REPLACE FUNCTION centre.copy_journal(source text, target text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    source_oid oid;
    tbl record;
    col record;
    item record;
    definitions text[];
    names text[];
    counters text[];
    statements text[] := '{}';
    kind text;
    rest text;
    counter text;
    statement text;
BEGIN
    IF source !~ '^(course|journal)_[a-z0-9_]+$' OR target !~ '^journal_[a-z0-9_]+$' OR source = target THEN
        RAISE EXCEPTION 'a journal is made from a course or another journal only: % to %', source, target
            USING ERRCODE = '42501';
    END IF;
    SELECT oid INTO source_oid FROM pg_namespace WHERE nspname = source;
    IF source_oid IS NULL THEN
        RAISE EXCEPTION 'schema "%" does not exist', source USING ERRCODE = '3F000';
    END IF;
    IF EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = target) THEN
        RAISE EXCEPTION 'a journal "%" is there already: it is never made over', target USING ERRCODE = '42P06';
    END IF;
    PERFORM set_config('search_path', format('%I, pg_catalog, pg_temp', source), true);
    FOR item IN SELECT t.typname, format_type(t.typbasetype, t.typtypmod) AS base FROM pg_type t
                WHERE t.typnamespace = source_oid AND t.typtype = 'd' ORDER BY t.oid LOOP
        statements := statements || format('CREATE DOMAIN %I AS %s', item.typname, item.base);
    END LOOP;
    FOR tbl IN SELECT c.oid, c.relname, obj_description(c.oid, 'pg_class') AS spelt FROM pg_class c
               WHERE c.relnamespace = source_oid AND c.relkind = 'r' ORDER BY c.oid LOOP
        definitions := '{}';
        names := '{}';
        counters := '{}';
        FOR col IN SELECT a.attname, format_type(a.atttypid, a.atttypmod) AS kind, a.attnotnull,
                          coalesce(pg_get_expr(d.adbin, d.adrelid), '') AS dflt
                   FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
                   WHERE a.attrelid = tbl.oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum LOOP
            kind := col.kind;
            rest := '';
            -- A counter's default names the source's sequence: the copy gets its own.
            IF col.dflt LIKE 'nextval(%' THEN
                kind := CASE WHEN col.kind = 'integer' THEN 'serial' ELSE 'bigserial' END;
                counters := counters || col.attname::text;
            ELSIF col.dflt <> '' THEN
                rest := ' DEFAULT ' || col.dflt;
            END IF;
            IF col.attnotnull THEN
                rest := rest || ' NOT NULL';
            END IF;
            definitions := definitions || (format('%I ', col.attname) || kind || rest);
            names := names || format('%I', col.attname);
        END LOOP;
        FOR item IN SELECT pg_get_constraintdef(k.oid) AS def FROM pg_constraint k
                    WHERE k.conrelid = tbl.oid AND k.contype IN ('p', 'u', 'c') ORDER BY k.oid LOOP
            definitions := definitions || item.def;
        END LOOP;
        statements := statements || format('CREATE TABLE %I (%s)', tbl.relname, array_to_string(definitions, ', '));
        statements := statements || format('INSERT INTO %I (%s) SELECT %s FROM %I.%I', tbl.relname,
                                           array_to_string(names, ', '), array_to_string(names, ', '), source, tbl.relname);
        FOREACH counter IN ARRAY counters LOOP
            statements := statements || format('SELECT setval(pg_get_serial_sequence(%L, %L), coalesce(max(%I), 0) + 1, false) FROM %I',
                                               format('%I.%I', target, tbl.relname), counter, counter, tbl.relname);
        END LOOP;
        FOR item IN SELECT pg_get_indexdef(x.indexrelid) AS def FROM pg_index x WHERE x.indrelid = tbl.oid
                    AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = x.indexrelid) ORDER BY x.indexrelid LOOP
            -- The definition names the source's table, qualified: made on the copy's.
            statements := statements || replace(item.def, format(' ON %I.%I ', source, tbl.relname), format(' ON %I ', tbl.relname));
        END LOOP;
        -- The names as the program declared them (its tables' and columns' spellings).
        IF tbl.spelt IS NOT NULL THEN
            statements := statements || format('COMMENT ON TABLE %I IS %L', tbl.relname, tbl.spelt);
        END IF;
        FOR item IN SELECT a.attname, col_description(a.attrelid, a.attnum) AS spelt FROM pg_attribute a
                    WHERE a.attrelid = tbl.oid AND a.attnum > 0 AND NOT a.attisdropped
                    AND col_description(a.attrelid, a.attnum) IS NOT NULL ORDER BY a.attnum LOOP
            statements := statements || format('COMMENT ON COLUMN %I.%I IS %L', tbl.relname, item.attname, item.spelt);
        END LOOP;
    END LOOP;
    EXECUTE format('CREATE SCHEMA %I', target);
    PERFORM set_config('search_path', format('%I, pg_catalog, pg_temp', target), true);
    FOREACH statement IN ARRAY statements LOOP
        EXECUTE statement;
    END LOOP;
    PERFORM centre.share(target);
END
$body$;

-- A new student, whole or not at all: their login with the verifier of their password,
-- their journal made from the course, their row on the roster. Refuses an ID already on
-- the course's roster and a directory already any student's: nothing is made over.
-- Returns the journal's schema (the login's name).
CREATE OR REPLACE FUNCTION centre.new_student(course_folded text, student_id text, folded text, student_name text,
                                              dir text, course_schema text, verifier text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    r record;
    journal text;
BEGIN
    SELECT * INTO STRICT r FROM centre.roles;
    PERFORM centre.check_directory(dir);
    PERFORM centre.check_verifier(verifier);
    IF coalesce(student_id, '') = '' OR coalesce(folded, '') = '' THEN
        RAISE EXCEPTION 'a student needs an ID' USING ERRCODE = '22023';
    END IF;
    IF course_schema !~ '^course_[a-z0-9_]+$'
       OR NOT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = course_schema)
       OR NOT EXISTS (SELECT 1 FROM centre.courses c WHERE c.folded = course_folded) THEN
        RAISE EXCEPTION 'the course "%" is not on the centre', course_folded USING ERRCODE = '3F000';
    END IF;
    IF EXISTS (SELECT 1 FROM centre.students s WHERE s.coursefolded = course_folded
               AND (s.folded = new_student.folded OR lower(s.studentid) = lower(student_id))) THEN
        RAISE EXCEPTION 'student ID "%" is on the course''s roster already', student_id USING ERRCODE = '23505';
    END IF;
    IF EXISTS (SELECT 1 FROM centre.students s WHERE rtrim(s.path, '/') = rtrim(dir, '/')) THEN
        RAISE EXCEPTION 'the directory "%" is a student''s already', dir USING ERRCODE = '23505';
    END IF;
    journal := centre.journal_of(dir);
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = journal) THEN
        RAISE EXCEPTION 'the directory "%" is a student''s already', dir USING ERRCODE = '23505';
    END IF;
    EXECUTE format('CREATE ROLE %I LOGIN IN ROLE %I PASSWORD %L', journal, r.student, verifier);
    INSERT INTO centre.passwords (login, state) VALUES (journal, 'set') ON CONFLICT (login) DO UPDATE SET state = 'set';
    PERFORM centre.copy_journal(course_schema, journal);
    INSERT INTO centre.students (coursefolded, studentid, folded, name, path, login)
        VALUES (course_folded, student_id, folded, student_name, dir, journal);
    RETURN journal;
END
$body$;

-- A signed-in student's own new password (the verifier computed on the seat).
CREATE OR REPLACE FUNCTION centre.change_password(verifier text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    PERFORM centre.check_verifier(verifier);
    IF NOT EXISTS (SELECT 1 FROM centre.passwords p WHERE p.login = session_user) THEN
        RAISE EXCEPTION 'only a student changes their password here' USING ERRCODE = '42501';
    END IF;
    EXECUTE format('ALTER ROLE %I PASSWORD %L VALID UNTIL %L', session_user, verifier, 'infinity');
    UPDATE centre.passwords SET state = 'set' WHERE login = session_user;
END
$body$;

-- The manager gives a student a password: for good, or one to be changed at the first
-- sign-in, which the server refuses after a week.
CREATE OR REPLACE FUNCTION centre.set_password(student_login text, verifier text, one_time boolean) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    PERFORM centre.check_verifier(verifier);
    IF NOT EXISTS (SELECT 1 FROM centre.passwords p WHERE p.login = student_login)
       OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = student_login) THEN
        RAISE EXCEPTION 'no student signs in as "%"', student_login USING ERRCODE = '42704';
    END IF;
    EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L VALID UNTIL %L', student_login, verifier,
                   CASE WHEN one_time THEN (now() + interval '7 days')::text ELSE 'infinity' END);
    UPDATE centre.passwords SET state = CASE WHEN one_time THEN 'one-time' ELSE 'set' END WHERE login = student_login;
END
$body$;

-- Where a student is signed in now (their login has a session on the server): the seats'
-- names as they gave them, empty when nowhere.
CREATE OR REPLACE FUNCTION centre.signed_in_at(student_login text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
    SELECT coalesce(string_agg(DISTINCT nullif(application_name, ''), ', '), '')
    FROM pg_stat_activity WHERE usename = student_login
$body$;

CREATE OR REPLACE FUNCTION centre.check_not_signed_in(student_login text) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_stat_activity WHERE usename = student_login) THEN
        RAISE EXCEPTION 'the student is signed in at %', centre.signed_in_at(student_login) USING ERRCODE = '55006';
    END IF;
END
$body$;

-- A student's sessions ended, wherever they are: a seat that died without letting go
-- leaves the student unable to sign in elsewhere until its connection times out.
-- Returns how many sessions were ended.
CREATE OR REPLACE FUNCTION centre.release_login(student_login text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    session record;
    ended integer := 0;
BEGIN
    -- A student's login alone: never a seat's, the manager's or the administrator's.
    IF NOT EXISTS (SELECT 1 FROM centre.passwords WHERE login = student_login) THEN
        RETURN 0;
    END IF;
    FOR session IN SELECT pid FROM pg_stat_activity WHERE usename = student_login LOOP
        IF pg_terminate_backend(session.pid) THEN
            ended := ended + 1;
        END IF;
    END LOOP;
    RETURN ended;
END
$body$;

-- A student taken off a course's roster; their journal goes to the trash (when no other
-- row of the roster names it) and their login is closed. Returns the trash's name for
-- the journal, or null when it stays.
CREATE OR REPLACE FUNCTION centre.remove_student(course_folded text, folded text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    entry record;
    journal text;
    trashed text;
BEGIN
    SELECT * INTO entry FROM centre.students s WHERE s.coursefolded = remove_student.course_folded AND s.folded = remove_student.folded;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'student "%" is not on the roster of "%"', folded, course_folded USING ERRCODE = '42704';
    END IF;
    journal := coalesce(entry.login, centre.journal_of(rtrim(entry.path, '/')));
    PERFORM centre.check_not_signed_in(journal);
    DELETE FROM centre.students s WHERE s.rowid = entry.rowid;
    IF EXISTS (SELECT 1 FROM centre.students s WHERE s.login = journal)
       OR NOT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = journal) THEN
        RETURN NULL;
    END IF;
    trashed := 'trash_' || nextval('centre.trash_numbers');
    EXECUTE format('ALTER SCHEMA %I RENAME TO %I', journal, trashed);
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = journal) THEN
        EXECUTE format('ALTER ROLE %I NOLOGIN', journal);
    END IF;
    INSERT INTO centre.trash (trashed, journal, course_folded, student_id, folded, name, path)
        VALUES (trashed, journal, entry.coursefolded, entry.studentid, entry.folded, entry.name, entry.path);
    RETURN trashed;
END
$body$;

-- A journal back from the trash, whole, with its student on the roster again.
CREATE OR REPLACE FUNCTION centre.restore_journal(trashed_name text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    t record;
BEGIN
    SELECT * INTO t FROM centre.trash WHERE trashed = trashed_name;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'nothing called "%" is in the trash', trashed_name USING ERRCODE = '42704';
    END IF;
    IF EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = t.journal) THEN
        RAISE EXCEPTION 'a journal "%" is there already', t.journal USING ERRCODE = '42P06';
    END IF;
    IF EXISTS (SELECT 1 FROM centre.students s WHERE (s.coursefolded = t.course_folded AND s.folded = t.folded)
               OR rtrim(s.path, '/') = rtrim(t.path, '/')) THEN
        RAISE EXCEPTION 'student "%" or the directory "%" is on the roster again', t.student_id, t.path USING ERRCODE = '23505';
    END IF;
    EXECUTE format('ALTER SCHEMA %I RENAME TO %I', t.trashed, t.journal);
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = t.journal)
       AND EXISTS (SELECT 1 FROM centre.passwords p WHERE p.login = t.journal AND p.state <> 'none') THEN
        EXECUTE format('ALTER ROLE %I LOGIN', t.journal);
    END IF;
    INSERT INTO centre.students (coursefolded, studentid, folded, name, path, login)
        VALUES (t.course_folded, t.student_id, t.folded, t.name, t.path, t.journal);
    DELETE FROM centre.trash WHERE trashed = trashed_name;
    PERFORM centre.share(t.journal);
    RETURN t.journal;
END
$body$;

-- The trash emptied of what was removed longer ago than `older_than`: the journals and
-- the logins that went with them. Returns how many journals went.
CREATE OR REPLACE FUNCTION centre.purge_trash(older_than interval) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    t record;
    purged integer := 0;
BEGIN
    IF older_than IS NULL OR older_than < interval '0' THEN
        RAISE EXCEPTION 'the age of what is purged must be given, and not negative' USING ERRCODE = '22023';
    END IF;
    FOR t IN SELECT * FROM centre.trash WHERE removed <= now() - older_than ORDER BY removed LOOP
        EXECUTE format('DROP SCHEMA IF EXISTS %I CASCADE', t.trashed);
        IF NOT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = t.journal)
           AND NOT EXISTS (SELECT 1 FROM centre.trash x WHERE x.journal = t.journal AND x.trashed <> t.trashed) THEN
            DELETE FROM centre.logins WHERE login = t.journal;
            DELETE FROM centre.passwords WHERE login = t.journal;
            EXECUTE format('DROP ROLE IF EXISTS %I', t.journal);
        END IF;
        DELETE FROM centre.trash WHERE trashed = t.trashed;
        purged := purged + 1;
    END LOOP;
    RETURN purged;
END
$body$;

-- A student's directory changed in the roster: the journal, named after it, goes with
-- it, and so does the student's login. Never onto a journal or login that exists.
CREATE OR REPLACE FUNCTION centre.move_journal(source text, target text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    IF source !~ '^journal_[a-z0-9_]+$' OR target !~ '^journal_[a-z0-9_]+$' OR source = target THEN
        RAISE EXCEPTION 'only a journal is moved, to another journal''s name: % to %', source, target
            USING ERRCODE = '42501';
    END IF;
    IF EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = target) OR EXISTS (SELECT 1 FROM pg_roles WHERE rolname = target) THEN
        RAISE EXCEPTION 'a journal "%" is there already: it is never moved over', target USING ERRCODE = '42P06';
    END IF;
    PERFORM centre.check_not_signed_in(source);
    EXECUTE format('ALTER SCHEMA %I RENAME TO %I', source, target);
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = source) THEN
        EXECUTE format('ALTER ROLE %I RENAME TO %I', source, target);
    END IF;
    UPDATE centre.logins SET login = target WHERE login = source;
    UPDATE centre.passwords SET login = target WHERE login = source;
    UPDATE centre.students SET login = target WHERE login = source;
    PERFORM centre.share(target);
END
$body$;

-- Who may call what, and what each role may touch. Run by the setup after the routines.
CREATE OR REPLACE FUNCTION centre.grant_roles() RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    r record;
    routine text;
    item record;
BEGIN
    SELECT * INTO STRICT r FROM centre.roles;
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I, %I, %I, %I', current_database(), r.seat, r.teacher, r.manager, r.student);
    -- No role of the centre's makes anything of its own, not even for its session.
    EXECUTE format('REVOKE CREATE, TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    REVOKE CREATE ON SCHEMA public FROM PUBLIC;
    EXECUTE format('GRANT USAGE ON SCHEMA centre TO %I, %I, %I, %I', r.seat, r.teacher, r.manager, r.student);
    -- What an older setup granted is taken back before this one's grants.
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA centre FROM %I, %I, %I, %I', r.seat, r.teacher, r.manager, r.student);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA centre FROM %I, %I, %I, %I', r.seat, r.teacher, r.manager, r.student);
    EXECUTE format('GRANT SELECT ON centre.courses, centre.setup TO %I, %I, %I, %I', r.seat, r.teacher, r.manager, r.student);
    EXECUTE format('GRANT SELECT (rowid, coursefolded, studentid, folded, name, path) ON centre.students TO %I, %I',
                   r.seat, r.student);
    EXECUTE format('GRANT SELECT ON centre.students, centre.roles, centre.trash TO %I, %I', r.teacher, r.manager);
    EXECUTE format('GRANT UPDATE (name, path) ON centre.students TO %I', r.manager);
    EXECUTE format('GRANT SELECT, UPDATE (seat) ON centre.logins TO %I', r.student);
    EXECUTE format('GRANT SELECT ON centre.passwords TO %I', r.student);
    FOR routine IN SELECT p.oid::regprocedure::text FROM pg_proc p WHERE p.pronamespace = 'centre'::regnamespace LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', routine);
    END LOOP;
    EXECUTE format('GRANT EXECUTE ON FUNCTION centre.new_student(text, text, text, text, text, text, text) TO %I, %I',
                   r.seat, r.manager);
    EXECUTE format('GRANT EXECUTE ON FUNCTION centre.change_password(text) TO %I', r.student);
    FOREACH routine IN ARRAY ARRAY['centre.set_password(text, text, boolean)', 'centre.remove_student(text, text)',
                                   'centre.restore_journal(text)', 'centre.purge_trash(interval)',
                                   'centre.move_journal(text, text)', 'centre.signed_in_at(text)',
                                   'centre.release_login(text)'] LOOP
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', routine, r.manager);
    END LOOP;
    -- Every course and journal already there, shared anew (an older centre's journals
    -- taken from the seats' role and given to their students).
    FOR item IN SELECT nspname FROM pg_namespace WHERE nspname ~ '^(course|journal)_[a-z0-9_]+$' ORDER BY nspname LOOP
        PERFORM centre.share(item.nspname);
    END LOOP;
END
$body$;
